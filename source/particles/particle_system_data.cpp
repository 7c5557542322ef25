/*
 * Reads and writes the binary particle-system record. The layout is a run of fixed fields, the
 * texture name, then the colour keys and the sequences, each list led by its count. Reader and
 * writer spell out the same field order separately, so a change to one must be made in the other.
 * Reading fills a local record and moves it to the caller only when every part was there.
 */
#include "source/particles/particle_system_data.h"

#include "source/binary_io.h"
#include "source/log.h"

namespace {

// The smallest sequence: an empty name, the duration and the loop byte.
constexpr uint32_t kMinSequenceBytes = 4 + 4 + 1;
// Five 4-byte floats: the time and four colour channels.
constexpr uint32_t kColorKeyBytes = 20;

bool ReadPair(cBinaryReader& in, float& a, float& b) {
    return in.F32(a) && in.F32(b);
}
bool ReadVector(cBinaryReader& in, cVector3d& v) {
    return in.F32(v.x) && in.F32(v.y) && in.F32(v.z);
}
void WriteVector(cBinaryWriter& out, const cVector3d& v) {
    out.F32(v.x);
    out.F32(v.y);
    out.F32(v.z);
}

bool ReadFixed(cBinaryReader& in, sParticleSystemData& d) {
    // The order of the calls is the file layout. The && chain runs left to right and stops at the
    // first failed read, so no later field is read from a wrong position.
    bool ok = in.I32(d.emitCount) && in.U32(d.reserved) && in.F32(d.emitPeriod) && in.F32(d.spinPeriodScale) &&
              in.F32(d.emitStart) && in.F32(d.emitLength) && ReadPair(in, d.lifeTime, d.lifeTimeVariation) &&
              ReadPair(in, d.speed, d.speedVariation) && ReadPair(in, d.size, d.sizeVariation) &&
              in.I32(d.spinCount) && in.F32(d.spinCountVariation) && ReadPair(in, d.angle, d.angleVariation) &&
              in.I32(d.directionMode);
    // These pairs are kept although unused, so that the fields after them stay aligned and a
    // rewritten file retains them.
    for (auto& pair : d.unusedPairs)
        ok = ok && ReadPair(in, pair[0], pair[1]);
    return ok && ReadPair(in, d.polarAngle, d.polarVariation) && ReadPair(in, d.azimuth, d.azimuthVariation) &&
           ReadVector(in, d.direction) && ReadVector(in, d.gravity) && in.F32(d.coneAngle) &&
           in.F32(d.fadeIn) && in.F32(d.fadeOut);
}

} // namespace

bool ReadParticleSystemData(cStream& stream, sParticleSystemData& data, const char* name) {
    cBinaryReader in(stream);
    sParticleSystemData read;
    // Holds the first failure; once it is set the later sections are skipped, and its text ends up
    // in the log line.
    const char* failed = nullptr;
    uint32_t count = 0;
    if (!ReadFixed(in, read))
        failed = "its fixed fields are cut short";
    else if (!in.String(read.textureName))
        failed = "its texture name does not fit the bytes left";
    else if (!in.Count(count, kColorKeyBytes))
        failed = "its colour key count does not fit the bytes left";
    if (!failed) {
        // The count has already been held against the bytes left, which bounds this allocation: 60
        // bytes allow at most 3 keys.
        read.colorKeys.resize(count);
        for (sParticleColorKey& key : read.colorKeys)
            if (!(in.F32(key.time) && in.F32(key.r) && in.F32(key.g) && in.F32(key.b) && in.F32(key.a)))
                break;
        // The break above leaves only the loop, so the reader's own state tells whether all keys
        // arrived. `count` is then reused for the sequences.
        if (!in.Ok())
            failed = "its colour keys are cut short";
        else if (!in.Count(count, kMinSequenceBytes))
            failed = "its sequence count does not fit the bytes left";
    }
    if (!failed) {
        read.sequences.resize(count);
        for (sParticleSequence& sequence : read.sequences) {
            bool looping = false;
            if (!(in.String(sequence.name) && in.F32(sequence.duration) && in.Bool(looping)))
                break;
            // Stored as exactly 0 or 1, whatever the reader accepted as true.
            sequence.looping = looping ? 1 : 0;
        }
        if (!in.Ok())
            failed = "its sequences are cut short";
    }
    if (failed) {
        ZT_LOG(2, "Particle system \"%s\" is damaged: %s", name ? name : "", failed);
        return false;
    }
    // The only change to the caller's record; on each failure path it keeps its old contents.
    data = std::move(read);
    return true;
}

bool WriteParticleSystemData(cStream& stream, const sParticleSystemData& d) {
    cBinaryWriter out(stream);
    out.I32(d.emitCount);
    out.U32(d.reserved);
    // A braced list is walked in the order written, which must match ReadFixed.
    for (float v : {d.emitPeriod, d.spinPeriodScale, d.emitStart, d.emitLength, d.lifeTime, d.lifeTimeVariation,
                    d.speed, d.speedVariation, d.size, d.sizeVariation})
        out.F32(v);
    out.I32(d.spinCount);
    out.F32(d.spinCountVariation);
    out.F32(d.angle);
    out.F32(d.angleVariation);
    out.I32(d.directionMode);
    for (const auto& pair : d.unusedPairs) {
        out.F32(pair[0]);
        out.F32(pair[1]);
    }
    for (float v : {d.polarAngle, d.polarVariation, d.azimuth, d.azimuthVariation})
        out.F32(v);
    WriteVector(out, d.direction);
    WriteVector(out, d.gravity);
    out.F32(d.coneAngle);
    out.F32(d.fadeIn);
    out.F32(d.fadeOut);
    out.String(d.textureName);
    // The count goes before its items because the reader needs it to size the list.
    out.U32(static_cast<uint32_t>(d.colorKeys.size()));
    for (const sParticleColorKey& key : d.colorKeys)
        for (float v : {key.time, key.r, key.g, key.b, key.a})
            out.F32(v);
    out.U32(static_cast<uint32_t>(d.sequences.size()));
    for (const sParticleSequence& sequence : d.sequences) {
        out.String(sequence.name);
        out.F32(sequence.duration);
        // Any nonzero value is written as true, so it comes back as 1.
        out.Bool(sequence.looping != 0);
    }
    // Success is asked for once, after all writes; on false the stream may already hold part of
    // the record.
    return out.Ok();
}
