/*
 * Plays a model's named animations in two ways: by moving a texture offset over an atlas, or by
 * blending per-vertex values between keys. Play looks the name up in the shared data, copies its
 * range, lays the recorded overrides on top and seeks to time 0, so the first pose shows at once.
 * Update then advances the time, wraps or stops it at the end, and hands the result to the owner.
 * The morphing half keeps its own copy of the vertex bytes and a pair of neighbouring keys that
 * only move forward, so each rewind must reset both.
 */
#include "source/directx/animator.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "source/directx/model.h"
#include "source/directx/model_instance.h"
#include "source/directx/vertex_buffer.h"
#include "source/log.h"

namespace {

// Truncation toward zero that stays defined for any float (file data may hold anything).
int32_t TruncateToInt(float value) {
    // NaN is the one value that differs from itself; casting it to an integer would be undefined.
    if (!(value == value))
        return 0;
    // 2147483520 is the largest float below 2^31 (floats there are 128 apart), so the cast below
    // stays in range.
    if (value >= 2147483520.0f)
        return 2147483520;
    if (value <= -2147483520.0f)
        return -2147483520;
    return static_cast<int32_t>(value);
}

// A time wrapped into a pass of the length; a length of 0 (or less) has only the time 0.
float Wrap(float time, float length) {
    return length > 0.0f ? std::fmod(time, length) : 0.0f;
}

} // namespace

void cAnimator::ApplyOverrides(const std::string& name, bool& looped, float& length) const {
    // A name without an override leaves the argument untouched, so callers fill in the file's
    // values first.
    auto loopedOverride = m_loopedOverrides.find(name);
    if (loopedOverride != m_loopedOverrides.end())
        looped = loopedOverride->second;
    auto duration = m_durations.find(name);
    if (duration != m_durations.end())
        length = duration->second;
}

// ---- Texture frames ----

cTextureAnimator::cTextureAnimator(cModelControllerBase* owner, const sTextureAnimationData& data)
    : cAnimator(owner), m_data(data) {}

int32_t cTextureAnimator::FrameAt(float time) const {
    // Time past the end counts as the end, and a length of 0 stays on the first frame.
    const float fraction = m_length > 0.0f ? std::min(time, m_length) / m_length : 0.0f;
    // The half rounds a position to the nearest frame: first 0, last 7, half the length gives 3.5
    // + 0.5, frame 4.
    return TruncateToInt(m_first + (m_last - m_first) * fraction + 0.5f);
}

void cTextureAnimator::ShowFrame(int32_t frame) {
    m_frame = frame;
    // A section with frames but no frames per row cannot place a frame.
    if (m_data.framesPerRow == 0 || !m_owner)
        return;
    const int64_t perRow = m_data.framesPerRow;
    // Frame 10 with 4 frames per row lands in row 2, column 2.
    const int64_t row = frame / perRow, column = frame % perRow;
    m_owner->ApplyTextureOffsets(static_cast<float>(column) * m_data.frameWidth,
                                 static_cast<float>(row) * m_data.frameHeight);
}

void cTextureAnimator::SetTime(float seconds) {
    m_time = seconds;
    ShowFrame(FrameAt(seconds));
}

void cTextureAnimator::Update(float dt) {
    if (!m_playing)
        return;
    m_time += dt;
    // The comparison is strict, so a time equal to the length still shows the last frame before
    // the wrap.
    if (m_time > m_length) {
        if (m_looped) {
            m_time = Wrap(m_time, m_length);
        } else {
            // The end time is kept and shown below, so a finished animation rests on its last
            // frame.
            m_playing = false;
            m_time = m_length;
        }
    }
    int32_t frame = FrameAt(m_time);
    // Rounding or the file's range can reach past the atlas: with 8 frames, a last frame of 8 is
    // held at 7.
    if (m_data.frameCount > 0 && frame > static_cast<int64_t>(m_data.frameCount) - 1)
        frame = static_cast<int32_t>(std::min<uint32_t>(m_data.frameCount - 1, 0x7FFFFFFF));
    ShowFrame(frame);
}

void cTextureAnimator::Play(int, const sAnimationRequest& request) {
    auto found = m_data.animations.find(request.name);
    if (found == m_data.animations.end())
        return;
    const sAnimationRange& range = found->second;
    m_first = range.first;
    m_last = range.last;
    m_length = range.length;
    m_looped = range.looped;
    m_name = request.name;
    m_playing = true;
    ApplyOverrides(request.name, m_looped, m_length);
    SetTime(0.0f);
}

cAnimator* cTextureAnimator::Clone(cModelControllerBase* owner) const {
    // Both animators refer to the same animation data, which must outlive them; only the overrides
    // are copied.
    auto* clone = new cTextureAnimator(owner, m_data);
    clone->CopyOverrides(*this);
    return clone;
}

// ---- Vertex morphing ----

cMorphingAnimator::cMorphingAnimator(cModelControllerBase* owner, const sMorphData& data)
    : cAnimator(owner), m_data(data) {
    m_length = 100.0f;
    const cModel* model = owner ? owner->GetModel() : nullptr;
    if (!model)
        return;
    // The working copy starts as the model's own vertices, so components that no track writes keep
    // their values.
    m_vertices = model->vertices;
    m_stride = model->GetStride();
    const cVertexBuffer* layout = model->vertexBuffer;
    for (size_t t = 0; t < data.tracks.size(); ++t) {
        const sMorphTrack& track = data.tracks[t];
        // Colours stay as the vertices have them.
        if (track.kind == kMorphDiffuse)
            continue;
        uint32_t bit = 0;
        sTarget target;
        target.track = &track;
        if (track.kind == kMorphPosition || track.kind == kMorphNormal) {
            bit = track.kind == kMorphPosition ? platform::fvf::kXyz : platform::fvf::kNormal;
            target.type = kThreeFloats;
        } else {
            // Each texture coordinate set is one step of 0x100: the first gives 0x100, the second
            // 0x200.
            bit = (track.kind - kMorphTexCoord0 + 1) * 0x100;
            target.type = kTwoFloats;
        }
        const uint32_t bytes = target.type == kThreeFloats ? 12 : 8;
        const uint32_t offset = layout ? layout->GetElementOffset(bit) : cVertexBuffer::kAbsent;
        // The component must hold what the track writes, inside the vertex.
        uint32_t size = 0;
        if (layout && offset != cVertexBuffer::kAbsent) {
            for (const platform::sVertexElement& e : layout->GetElements()) {
                // Elements may share an offset, so the largest one there decides whether the
                // track's values fit.
                if (e.offset == offset)
                    size = std::max(size, platform::GetElementSize(e.type));
            }
        }
        // The sum is taken in 64 bits so that a huge offset cannot wrap round and pass; 8 bytes at
        // offset 24 just fit a stride of 32.
        if (offset == cVertexBuffer::kAbsent || size < bytes || uint64_t(offset) + bytes > m_stride) {
            ZT_LOG(1, "Model '%s': morph track %u writes a component its vertices do not hold; it is left out",
                   model->name.c_str(), static_cast<unsigned>(t));
            continue;
        }
        target.offset = offset;
        m_targets.push_back(target);
    }
}

float cMorphingAnimator::KeyTime(float time) const {
    const std::vector<float>& times = m_data.keyTimes;
    const float fraction = m_length > 0.0f ? time / m_length : 0.0f;
    // Maps playing time onto key time: keys from 10 to 30 and a length of 4 put time 1 at 15.
    // Callers check HasKeys first, because kNoKey would index outside the times.
    return times[m_firstKey] + (times[m_lastKey] - times[m_firstKey]) * fraction;
}

uint32_t cMorphingAnimator::Advance(float keyTime) {
    const std::vector<float>& times = m_data.keyTimes;
    uint32_t steps = 0;
    // Stops at the first key not before the key time. With keys 0, 10, 20 and time 12, next ends
    // on 20 and previous on 10.
    while (m_nextKey < m_lastKey && times[m_nextKey] < keyTime) {
        m_previousKey = m_nextKey;
        ++m_nextKey;
        ++steps;
    }
    return steps;
}

void cMorphingAnimator::Play(int, const sAnimationRequest& request) {
    auto found = m_data.animations.find(request.name);
    if (found == m_data.animations.end())
        return;
    if (request.name == m_name && m_looped && m_playing)
        return;
    const sAnimationRange& range = found->second;
    m_name = request.name;
    m_first = range.first;
    m_last = range.last;
    m_length = range.length;
    m_looped = range.looped;
    ApplyOverrides(request.name, m_looped, m_length);
    const std::vector<float>& times = m_data.keyTimes;
    // The cap keeps every key position below kNoKey, which marks the absence of a key.
    const uint32_t count = static_cast<uint32_t>(std::min<size_t>(times.size(), 0xFFFFFFF0u));
    m_firstKey = m_lastKey = kNoKey;
    for (uint32_t k = 0; k < count; ++k) {
        if (times[k] >= m_first) {
            m_firstKey = k;
            break;
        }
    }
    // A first time beyond every key leaves nothing to blend: the animation is current but does not play.
    if (m_firstKey != kNoKey) {
        // The final key stands in when no key reaches the range's last time. With keys 0, 10, 20,
        // 30 and a range of 5 to 20, the first key is position 1 and the last position 2.
        m_lastKey = count - 1;
        for (uint32_t k = m_firstKey; k < count; ++k) {
            if (times[k] >= m_last) {
                m_lastKey = k;
                break;
            }
        }
    }
    m_previousKey = m_nextKey = m_firstKey;
    m_playing = HasKeys();
    SetTime(0.0f);
}

void cMorphingAnimator::SetLooped(const std::string& name, bool looped) {
    cAnimator::SetLooped(name, looped);
    // The override alone would wait for the next play, so the current animation is changed as
    // well.
    if (name == m_name)
        m_looped = looped;
}

void cMorphingAnimator::SetTime(float seconds) {
    if (!HasKeys())
        return;
    m_time = seconds;
    if (seconds > m_length)
        m_time = m_looped ? Wrap(seconds, m_length) : m_length;
    // Advance cannot go back, so a seek walks again from the first key.
    m_previousKey = m_nextKey = m_firstKey;
    Advance(KeyTime(m_time));
    // Update returns early when stopped; the flag is raised for this one call so that seeking a
    // stopped animation still writes its pose.
    const bool playing = m_playing;
    m_playing = true;
    Update(0.0f);
    m_playing = playing;
}

void cMorphingAnimator::Update(float dt) {
    cVertexBuffer* own = m_owner ? m_owner->GetOwnVertexBuffer() : nullptr;
    // A buffer that lost its contents needs its vertices written again, even while nothing plays.
    const bool lost = own && own->IsContentsLost();
    if (!m_playing && !lost)
        return;
    if (!HasKeys()) {
        // Nothing to blend; a reset still gets the vertices back.
        if (lost)
            WriteVertices();
        return;
    }
    m_time += dt;
    if (m_time > m_length) {
        m_playing = m_looped;
        m_time = m_looped ? Wrap(m_time, m_length) : m_length;
        // After a wrap the key pair lies ahead of the new time and must start over.
        m_previousKey = m_nextKey = m_firstKey;
    }
    const float keyTime = KeyTime(m_time);
    Advance(keyTime);
    const std::vector<float>& times = m_data.keyTimes;
    m_weight = 0.0f;
    if (m_nextKey != m_previousKey) {
        const float span = times[m_nextKey] - times[m_previousKey];
        // The next key's share: keys 10 and 20 at time 12 give 1 - 8/10 = 0.2. Without a positive
        // span the next key is taken whole.
        m_weight = span > 0.0f ? 1.0f - (times[m_nextKey] - keyTime) / span : 1.0f;
        m_weight = std::min(std::max(m_weight, 0.0f), 1.0f);
    }
    const size_t vertexCount = m_stride ? m_vertices.size() / m_stride : 0;
    for (const sTarget& target : m_targets) {
        const sMorphTrack& track = *static_cast<const sMorphTrack*>(target.track);
        // A track may have fewer keys than there are key times; it then leaves its component as
        // last written.
        if (m_nextKey >= track.keys.size() || m_previousKey >= track.keys.size())
            continue;
        const std::vector<cVector3d>& previous = track.keys[m_previousKey];
        const std::vector<cVector3d>& next = track.keys[m_nextKey];
        // The smallest count bounds the loop, so neither key is read past its end nor the vertex
        // copy written past its own.
        const size_t count = std::min({previous.size(), next.size(), vertexCount});
        const size_t floats = target.type == kThreeFloats ? 3 : 2;
        uint8_t* out = m_vertices.data() + target.offset;
        for (size_t j = 0; j < count; ++j, out += m_stride) {
            const float a[3] = {previous[j].x, previous[j].y, previous[j].z};
            const float b[3] = {next[j].x, next[j].y, next[j].z};
            float value[3];
            for (size_t c = 0; c < floats; ++c)
                value[c] = a[c] + (b[c] - a[c]) * m_weight;
            // Copied as bytes, since a component's place in the vertex need not be aligned for
            // floats.
            std::memcpy(out, value, floats * sizeof(float));
        }
    }
    WriteVertices();
}

void cMorphingAnimator::WriteVertices() {
    cVertexBuffer* own = m_owner ? m_owner->GetOwnVertexBuffer() : nullptr;
    // The whole copy is sent, unmorphed components included; the stride test also guards the
    // division.
    if (own && m_stride)
        own->Fill(m_vertices.data(), static_cast<uint32_t>(m_vertices.size() / m_stride));
}

// The copied targets point into the shared track data, not into the source animator, so they stay
// valid after the source is gone. Offsets and stride are taken over unchecked, so the new owner's
// model must have the same vertex layout.
cMorphingAnimator::cMorphingAnimator(cModelControllerBase* owner, const cMorphingAnimator& source)
    : cAnimator(owner), m_data(source.m_data), m_targets(source.m_targets), m_stride(source.m_stride) {
    m_length = 100.0f;
    if (const cModel* model = owner ? owner->GetModel() : nullptr)
        m_vertices = model->vertices;
    CopyOverrides(source);
}

cAnimator* cMorphingAnimator::Clone(cModelControllerBase* owner) const {
    return new cMorphingAnimator(owner, *this);
}
