#pragma once
// "motion_resource" (files "*.motion"): the keyframes of motions. The file, little-endian without a header:
//
//   position keys   u32 count, then per key f32 x, y, z and 4 unused bytes
//   rotation keys   u32 count, then per key f32 x, y, z, w (a quaternion)
//   scale keys      u32 count, then per key f32 x, y, z (added to the rest scale) and 4 unused bytes
//   colour keys     u32 count, then per key f32 r, g, b, a
//   key times       u32 count, then count f32 frames, ascending
//
// Key i of every track belongs to key time i; a track shorter than the key times stops contributing from
// the first index it lacks.

#include <memory>
#include <vector>

#include "source/resource/resource_manager.h"

struct sMotionKey {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    bool operator==(const sMotionKey& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
};

struct sMotionData {
    std::vector<sMotionKey> positions;
    std::vector<sMotionKey> rotations;
    std::vector<sMotionKey> scales;
    std::vector<sMotionKey> colours;
    std::vector<float> times;
};

// Reads a motion file; every count is checked against the bytes left. False (logged) when the bytes end
// early; data then holds what was read so far.
bool ReadMotionData(cStream& stream, sMotionData& data);

class cMotionResource : public cRegisteredResource<cMotionResource> {
public:
    using cRegisteredResource::cRegisteredResource;
    ~cMotionResource() override;

    // Reads the keys into new data; false (logged) when the bytes cannot be read or are damaged, and the
    // resource then has no data. A resource without a file keeps what it holds.
    bool Load() override;
    // A resource with a file drops its data.
    bool Unload() override;
    const char* GetTypeName() override { return "motion_resource"; }

    // Null while nothing is loaded or the file could not be read.
    const sMotionData* GetData() const { return m_data.get(); }

private:
    std::unique_ptr<sMotionData> m_data;
};
