#pragma once
// The parameter record of a particle-system ("psys") file and its reader. The file has no header: 0x90 bytes
// of fixed little-endian fields, the texture name, the colour keys and the named sequences.

#include <cstdint>
#include <string>
#include <vector>

#include "source/vector3d.h"

class cStream;

// Colour over a particle's relative age (0..1), channels 0..1.
struct sParticleColorKey {
    float time;
    float r, g, b, a;
};

struct sParticleSequence {
    std::string name;
    float duration;
    uint8_t looping; // 0 or 1 (any non-zero byte in the file)
};

struct sParticleSystemData {
    int32_t emitCount = 0;           // 0x00 particles per emission
    uint32_t reserved = 0;           // 0x04 kept, unused
    float emitPeriod = 0.0f;         // 0x08 seconds between emissions; also scales the spawn jitter
    float spinPeriodScale = 0.0f;    // 0x0C factor of the spin period
    float emitStart = 0.0f;          // 0x10 emission window inside a cycle
    float emitLength = 0.0f;         // 0x14
    float lifeTime = 0.0f, lifeTimeVariation = 0.0f;     // 0x18
    float speed = 0.0f, speedVariation = 0.0f;           // 0x20 speed factor = speed x 10 x (1 + u x var)
    float size = 0.0f, sizeVariation = 0.0f;             // 0x28 quad edge
    int32_t spinCount = 0;                               // 0x30 half-turn time = spinCount x ... x scale
    float spinCountVariation = 0.0f;                     // 0x34
    float angle = 0.0f, angleVariation = 0.0f;           // 0x38 initial rotation
    int32_t directionMode = 0;                           // 0x40 kept, no effect
    float unusedPairs[3][2] = {};                        // 0x44 kept, unused
    float polarAngle = 0.0f, polarVariation = 0.0f;      // 0x5C from +Y, variation absolute
    float azimuth = 0.0f, azimuthVariation = 0.0f;       // 0x64 about Y, variation absolute
    cVector3d direction;                                 // 0x6C kept, no effect
    cVector3d gravity;                                   // 0x78
    float coneAngle = 0.0f;                              // 0x84 kept, no effect
    float fadeIn = 0.0f;                                 // 0x88 seconds to grow from 0
    float fadeOut = 0.0f;                                // 0x8C seconds before death to shrink to 0
    std::string textureName;                             // 0x90
    std::vector<sParticleColorKey> colorKeys;
    std::vector<sParticleSequence> sequences;
};

// Parses a whole file into the record. A count or string length beyond the bytes left, or a file cut
// short, is logged (with the name) and gives false with the record untouched.
bool ReadParticleSystemData(cStream& stream, sParticleSystemData& data, const char* name);
// The inverse of the reader; false when the stream takes fewer bytes.
bool WriteParticleSystemData(cStream& stream, const sParticleSystemData& data);
