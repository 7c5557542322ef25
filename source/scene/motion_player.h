#pragma once
// Plays the clips of one motion resource on one object's transform: position, rotation, scale and colour
// keys interpolated at the clip's frame, over the rest pose (rotation and row scale) the object had when
// the player was made or when it was last captured.

#include <map>
#include <string>
#include <vector>

#include "source/matrix.h"
#include "source/scene/motion_resource.h"
#include "source/scene/object_desc.h"

class cGameObject;
class cTransform;

class cMotionPlayer {
public:
    struct sClip {
        float first = 0.0f; // frame
        float last = 0.0f;  // frame
        float length = 0.0f; // seconds
        uint8_t loop = 0;
    };

    // Holds one reference of the resource (none when it is empty); the rest pose is the target's local
    // matrix now.
    cMotionPlayer(cTransform* target, const cResourceRef<cMotionResource>& resource);
    virtual ~cMotionPlayer() = default;
    cMotionPlayer(const cMotionPlayer&) = delete;
    cMotionPlayer& operator=(const cMotionPlayer&) = delete;

    // A later clip of the same name replaces the earlier one.
    void AddClips(const std::vector<sMotionClip>& list);
    // Starts the clip at time 0, unless it is the current clip, loops and plays already. A name without a
    // clip, or a player without a resource, changes nothing.
    void Play(const std::string& clipName);
    void Stop() { SetPlaying(false); }
    void Resume();
    // Seeks the current clip and applies its pose at once, leaving the playing state as it was (a clip
    // that reaches its end stops).
    void SetTime(float seconds);
    // Advances a playing clip by dt and applies the pose.
    void Update(float dt);
    void SetClipLength(const std::string& clipName, float seconds);
    // 0 when there is no such clip.
    float GetClipLength(const std::string& clipName) const;
    // Takes the rotation and the row lengths of m as the rest pose; the translation is not kept.
    void SetBasePose(const cMatrix& m);

    bool IsPlaying() const { return playing != 0; }
    // The length of the current clip; 0 without one.
    float GetCurrentLength() const { return currentClip ? currentClip->length : 0.0f; }
    // The time (in frames) of the key the cursor stands on, the first key at or after the clip's frame;
    // 0 when there are no keys to read (no resource, no data, no key times) or the cursor is outside them.
    float GetCurrentKeyTime() const;

    // Changed only through SetPlaying. First, beside the table pointer, for the readers that come here.
    uint8_t playing = 0;
    // The object whose flag byte holds kPlayingBit exactly while this player plays (null for none): every
    // frame's update walk asks each object with a player whether it plays, most do not, and the answer is
    // then on the object's first line, which the walk has at hand, instead of on this player's. The object
    // learns each start and stop (cGameObject::SetMotionPlaying), as its idleness follows them.
    static constexpr uint8_t kPlayingBit = 2;
    cGameObject* flagOwner = nullptr;
    std::map<std::string, sClip> clips;
    cResourceRef<cMotionResource> resource;
    cTransform* target;
    cMatrix restRotation;
    cVector3d restScale;
    // Points into clips; null until a clip is played.
    sClip* currentClip = nullptr;
    std::string currentName;
    // firstKey..lastKey is the key range of the current clip; prevKey and nextKey enclose its frame.
    int32_t firstKey = 0;
    int32_t nextKey = 0;
    int32_t prevKey = 0;
    int32_t lastKey = -1;
    float firstKeyTime = 0.0f;
    float lastKeyTime = 0.0f;
    float time = 0.0f;

private:
    void SetPlaying(bool on);
    // The keys of the resource; null when it has none to read (no resource, no data, or no key times).
    const sMotionData* Keys() const;
    void ApplyPose(float fraction);
};
