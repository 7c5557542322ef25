/*
 * Decodes keyframe files into memory: four runs of 16-byte keys, then the key times, each run
 * preceded by its count and read in file order through one reader. Loading decodes into a fresh
 * block and installs it only after the last key time has been read, so users see a complete motion
 * or none. Track lengths are not compared with the number of key times here, so code that indexes
 * a track by key must check its size.
 */
#include "source/scene/motion_resource.h"

#include "source/binary_io.h"
#include "source/log.h"
#include "sources/win32/memory_stream.h"

namespace {

const char* const kTrackNames[] = {"position", "rotation", "scale", "colour"};

bool ReadTrack(cBinaryReader& in, std::vector<sMotionKey>& keys, const char* what) {
    uint32_t count = 0;
    // With 40 bytes left after the count, a count of 3 would need 48 and is refused before the
    // resize can allocate for it.
    if (!in.Count(count, 16)) {
        ZT_LOG(2, "Motion damaged at byte %u: the %s key count is cut off or larger than the bytes left",
               in.Position(), what);
        return false;
    }
    keys.resize(count);
    for (sMotionKey& key : keys) {
        if (!in.F32(key.x) || !in.F32(key.y) || !in.F32(key.z) || !in.F32(key.w)) {
            ZT_LOG(2, "Motion damaged at byte %u: a %s key is cut off", in.Position(), what);
            return false;
        }
    }
    return true;
}

} // namespace

bool ReadMotionData(cStream& stream, sMotionData& data) {
    cBinaryReader in(stream);
    std::vector<sMotionKey>* tracks[] = {&data.positions, &data.rotations, &data.scales, &data.colours};
    for (int i = 0; i < 4; ++i) {
        if (!ReadTrack(in, *tracks[i], kTrackNames[i]))
            return false;
    }
    // The reserved fourth floats of positions and scales are not part of the motion.
    for (sMotionKey& key : data.positions)
        key.w = 0.0f;
    for (sMotionKey& key : data.scales)
        key.w = 0.0f;
    uint32_t count = 0;
    if (!in.Count(count, 4)) {
        ZT_LOG(2, "Motion damaged at byte %u: the key time count is cut off or larger than the bytes left",
               in.Position());
        return false;
    }
    data.times.resize(count);
    for (float& time : data.times) {
        if (!in.F32(time)) {
            ZT_LOG(2, "Motion damaged at byte %u: a key time is cut off", in.Position());
            return false;
        }
    }
    return true;
}

cMotionResource::~cMotionResource() = default;

bool cMotionResource::Load() {
    cResourceFile& file = GetFile();
    if (!file.GetStream() && file.GetPath().empty())
        return m_data != nullptr;
    cMemoryStream bytes;
    if (!file.ReadAll(bytes)) {
        // A failed reload also drops the keys of an earlier load, so pointers taken from GetData
        // before it no longer hold.
        m_data.reset();
        ZT_LOG(2, "Motion %s: its bytes could not be read", GetName());
        return false;
    }
    std::unique_ptr<sMotionData> data(new sMotionData());
    if (!ReadMotionData(bytes, *data)) {
        m_data.reset();
        ZT_LOG(2, "Motion %s is damaged and was not loaded", GetName());
        return false;
    }
    m_data = std::move(data);
    return true;
}

bool cMotionResource::Unload() {
    cResourceFile& file = GetFile();
    // Keys without a file behind them stay, since a later Load could not bring them back.
    if (file.GetStream() || !file.GetPath().empty())
        m_data.reset();
    return true;
}
