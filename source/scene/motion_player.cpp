/*
 * Plays named clips of a keyed motion on a transform. Clip time in seconds becomes a fraction of
 * the clip, the fraction a frame, and the frame a pair of neighbouring keys whose values are
 * blended and written to the target. SetTime chooses the key range of the clip and places the
 * cursor; Update and ApplyPose rely on that range, so a clip has to be started through Play, which
 * seeks to 0. The rest scale and rotation taken by SetBasePose are worked into each matrix pose.
 */
#include "source/scene/motion_player.h"

#include <cmath>

#include "source/quaternion.h"
#include "source/scene/game_object.h"
#include "source/scene/transform.h"

namespace {

// A fraction of the clip in 0..1; anything that is not a number counts as the start.
float ClampFraction(float value) {
    // Comparisons with NaN are false, so the negated test catches it together with zero and
    // negatives; -0.5 gives 0 and 1.7 gives 1.
    if (!(value > 0.0f))
        return 0.0f;
    return value < 1.0f ? value : 1.0f;
}

// Blends x, y and z only; the fourth component of a key is left out, which is why colours are
// blended separately in ApplyPose.
cVector3d Lerp(const sMotionKey& a, const sMotionKey& b, float w) {
    return cVector3d(a.x + (b.x - a.x) * w, a.y + (b.y - a.y) * w, a.z + (b.z - a.z) * w);
}

// A row length that is zero, not a number or infinite cannot be divided out.
bool Usable(float length) {
    return length > 0.0f && std::isfinite(length);
}

} // namespace

// The target's local matrix at this moment becomes the rest pose. If it is changed later,
// SetBasePose has to be called for the motion to take that up.
cMotionPlayer::cMotionPlayer(cTransform* target, const cResourceRef<cMotionResource>& resource)
    : resource(resource), target(target) {
    SetBasePose(target ? target->local : cMatrix::Identity());
}

void cMotionPlayer::AddClips(const std::vector<sMotionClip>& list) {
    for (const sMotionClip& clip : list) {
        // A name that is already known has its values overwritten, so the last clip of that name
        // counts.
        sClip& entry = clips[clip.name];
        entry.first = clip.first;
        entry.last = clip.last;
        entry.length = clip.length;
        entry.loop = clip.loop;
    }
}

void cMotionPlayer::SetPlaying(bool on) {
    playing = on;
    if (flagOwner)
        flagOwner->SetMotionPlaying(on);
}

// An unknown name or a missing resource leaves the current clip running as it was. A clip that
// does not loop starts over even while it plays.
void cMotionPlayer::Play(const std::string& clipName) {
    auto found = clips.find(clipName);
    if (found == clips.end() || !resource)
        return;
    sClip* clip = &found->second;
    // A looping clip that plays already keeps running.
    if (currentClip == clip && clip->loop && playing)
        return;
    currentClip = clip;
    // Must come before SetTime, which puts back the playing state it finds and would otherwise
    // leave the new clip stopped.
    SetPlaying(true);
    currentName = clipName;
    SetTime(0.0f);
}

// Goes on from the held time. A non-looping clip that has reached its end is stopped there again
// by the next update.
void cMotionPlayer::Resume() {
    if (!currentName.empty())
        SetPlaying(true);
}

void cMotionPlayer::SetTime(float seconds) {
    time = seconds;
    if (!currentClip)
        return;
    const sClip& clip = *currentClip;
    // A clip without length has no time in it: the modulo and the division below would give NaN.
    if (!(clip.length > 0.0f))
        time = 0.0f;
    else if (time > clip.length)
        time = clip.loop ? std::fmod(time, clip.length) : clip.length;
    // A NaN time slips through the comparisons above, and fmod of an infinite time gives NaN; both
    // become the start.
    if (!std::isfinite(time))
        time = 0.0f;
    const float fraction = clip.length > 0.0f ? ClampFraction(time / clip.length) : 1.0f;

    const sMotionData* keys = Keys();
    if (keys) {
        const std::vector<float>& T = keys->times;
        firstKey = 0;
        lastKey = static_cast<int32_t>(T.size()) - 1;
        // Narrows the range to the keys inside the clip, taking key times as ascending, but always
        // leaves one key. With keys at 0, 10, 20 and 30, a clip of 10 to 20 gets the second and
        // third; a clip of 12 to 18 has no key inside and gets the one at 20.
        while (firstKey < lastKey && T[firstKey] < clip.first)
            ++firstKey;
        while (firstKey < lastKey && clip.last < T[lastKey])
            --lastKey;
        firstKeyTime = T[firstKey];
        lastKeyTime = T[lastKey];
        prevKey = nextKey = firstKey;
        // For a clip of 10 to 20, a fraction of 0.25 is frame 12.5, which puts the cursor between
        // the keys at 10 and 20.
        const float frame = clip.first + (clip.last - clip.first) * fraction;
        while (nextKey < lastKey && frame > T[nextKey]) {
            prevKey = nextKey;
            ++nextKey;
        }
    } else {
        firstKey = prevKey = nextKey = 0;
        // A last key below the first marks an empty range, so ApplyPose does nothing until another
        // seek finds keys.
        lastKey = -1;
        firstKeyTime = lastKeyTime = 0.0f;
    }

    // The pose is applied at once; the seek itself neither starts nor stops the player.
    const bool wasPlaying = playing;
    // Update returns at once for a stopped player, so it is switched on for this one zero step.
    SetPlaying(true);
    Update(0.0f);
    // The zero step may itself have stopped the player, at the end of a non-looping clip or in one
    // without length; that stop is kept.
    SetPlaying(wasPlaying && playing);
}

void cMotionPlayer::Update(float dt) {
    if (!playing || !currentClip)
        return;
    const sClip& clip = *currentClip;
    time += dt;
    if (!(clip.length > 0.0f)) {
        // Applies its end pose and stops.
        SetPlaying(false);
        time = 0.0f;
    } else if (time >= clip.length) {
        if (!clip.loop) {
            SetPlaying(false);
            time = clip.length;
        } else {
            // The overshoot carries into the next pass: with a length of 2 s, 1.9 + 0.3 goes on at
            // 0.2. The cursor returns to the first key because the frame has jumped back.
            time = std::fmod(time, clip.length);
            prevKey = nextKey = firstKey;
        }
    }
    if (!std::isfinite(time))
        time = 0.0f;
    // Also reached in the step that stops the player, so the end pose is still written.
    ApplyPose(clip.length > 0.0f ? ClampFraction(time / clip.length) : 1.0f);
}

void cMotionPlayer::SetClipLength(const std::string& clipName, float seconds) {
    auto found = clips.find(clipName);
    // Only the duration changes, not the frames or the running time. A clip at 1 s of 2 s stands
    // at half; with a length of 4 s it stands at a quarter.
    if (found != clips.end())
        found->second.length = seconds;
}

float cMotionPlayer::GetClipLength(const std::string& clipName) const {
    auto found = clips.find(clipName);
    return found == clips.end() ? 0.0f : found->second.length;
}

void cMotionPlayer::SetBasePose(const cMatrix& m) {
    const cVector3d rows[3] = {cVector3d(m.m[0][0], m.m[0][1], m.m[0][2]),
                               cVector3d(m.m[1][0], m.m[1][1], m.m[1][2]),
                               cVector3d(m.m[2][0], m.m[2][1], m.m[2][2])};
    // Each row is an axis whose length is its scale: (0, 2, 0) gives scale 2 and direction (0, 1,
    // 0). The translation is not kept.
    restScale = cVector3d(rows[0].Length(), rows[1].Length(), rows[2].Length());
    cMatrix rotation;
    // One unusable row spoils the whole rotation, so none is divided unless all three can be.
    if (Usable(restScale.z) && Usable(restScale.y) && Usable(restScale.x)) {
        const float lengths[3] = {restScale.x, restScale.y, restScale.z};
        for (int r = 0; r < 3; ++r) {
            rotation.m[r][0] = rows[r].x / lengths[r];
            rotation.m[r][1] = rows[r].y / lengths[r];
            rotation.m[r][2] = rows[r].z / lengths[r];
        }
    }
    cQuaternion q;
    q.FromMatrix(rotation);
    const float length = std::sqrt(cQuaternion::Dot(q, q));
    if (Usable(length))
        q = cQuaternion(q.x / length, q.y / length, q.z / length, q.w / length);
    else
        q = cQuaternion();
    restRotation.FromQuaternion(q);
}

float cMotionPlayer::GetCurrentKeyTime() const {
    const sMotionData* keys = Keys();
    if (!keys || nextKey < 0 || static_cast<size_t>(nextKey) >= keys->times.size())
        return 0.0f;
    // This is the key the cursor is moving towards, in the units of the key times and not in
    // seconds.
    return keys->times[static_cast<size_t>(nextKey)];
}

const sMotionData* cMotionPlayer::Keys() const {
    const sMotionData* data = resource ? resource->GetData() : nullptr;
    // Data without key times counts as no data, so callers may index the first key without a
    // further check.
    return data && !data->times.empty() ? data : nullptr;
}

void cMotionPlayer::ApplyPose(float fraction) {
    const sMotionData* keys = Keys();
    // The range and cursor date from the last seek while the keys are fetched anew, so they are
    // checked against the present key count.
    if (!keys || firstKey < 0 || lastKey < firstKey || lastKey >= static_cast<int32_t>(keys->times.size()) ||
        prevKey < firstKey || nextKey > lastKey || prevKey > nextKey)
        return;
    const std::vector<float>& T = keys->times;
    const float frame = firstKeyTime + (lastKeyTime - firstKeyTime) * fraction;
    while (nextKey < lastKey && frame > T[nextKey]) {
        prevKey = nextKey;
        ++nextKey;
    }
    // A seek computes its frame from the clip's first and last frames, the update from the key times of
    // the range, so the cursor can stand past this frame: step back until it encloses it again.
    while (prevKey > firstKey && frame < T[prevKey]) {
        nextKey = prevKey;
        --prevKey;
    }
    float w = 0.0f;
    if (nextKey != prevKey) {
        const float span = T[nextKey] - T[prevKey];
        // Equal (or unordered) key times leave nothing to interpolate between.
        if (span > 0.0f)
            w = ClampFraction((frame - T[prevKey]) / span);
    }

    const size_t prev = static_cast<size_t>(prevKey), next = static_cast<size_t>(nextKey);
    // Each track is optional. As prev never exceeds next, testing next covers both reads, and a
    // track that is too short is skipped.
    const bool rotates = next < keys->rotations.size();
    const bool scales = next < keys->scales.size();
    const bool moves = next < keys->positions.size();
    if (rotates || scales || moves) {
        cMatrix pose;
        if (rotates) {
            const sMotionKey& a = keys->rotations[prev];
            const sMotionKey& b = keys->rotations[next];
            cQuaternion q;
            cQuaternion(a.x, a.y, a.z, a.w).Slerp(q, cQuaternion(b.x, b.y, b.z, b.w), w);
            pose.FromQuaternion(q);
        }
        // Scale keys are added to the rest scale, not multiplied with it: a key of 0 keeps the
        // rest size, and 0.5 on a rest scale of 1 gives 1.5.
        cVector3d scale = restScale;
        if (scales)
            scale = scale + Lerp(keys->scales[prev], keys->scales[next], w);
        const float factors[3] = {scale.x, scale.y, scale.z};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c)
                pose.m[r][c] *= factors[r];
        // Set after the scaling, so the key positions are not scaled.
        if (moves)
            pose.SetTranslation(Lerp(keys->positions[prev], keys->positions[next], w));
        target->SetLocal(pose * restRotation);
    }
    // Stands outside the matrix block, so a motion with only colour keys leaves the local matrix
    // untouched.
    if (next < keys->colours.size()) {
        const sMotionKey& a = keys->colours[prev];
        const sMotionKey& b = keys->colours[next];
        target->SetColour(sColor(a.x + (b.x - a.x) * w, a.y + (b.y - a.y) * w, a.z + (b.z - a.z) * w,
                                 a.w + (b.w - a.w) * w));
    }
}
