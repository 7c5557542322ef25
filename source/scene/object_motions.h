#pragma once
// The motion facade of a scene object: the keyframe player that moves, turns, scales and tints the
// object over time, and the operations that play, stop and query the players of a whole subtree by clip
// name (how windows play their "appear", "working" and "disappear" clips).

#include <string>

class cGameObject;
class cMotionPlayer;

class cObjectMotions {
public:
    explicit cObjectMotions(cGameObject* owner) : owner(owner) {}
    virtual ~cObjectMotions();
    cObjectMotions(const cObjectMotions&) = delete;
    cObjectMotions& operator=(const cObjectMotions&) = delete;

    // A new player for the owner's transform with the motion resource of that name replaces the old one.
    // Without such a resource the player never plays (nothing is logged).
    void SetMotion(const std::string& motionName);

    // Each visits the object's player, then every descendant's, children in order.
    void PlayMotion(const std::string& clipName);
    void StopMotions();
    void ResumeMotions();
    // These act on the players whose current clip has that name.
    void StopMotion(const std::string& clipName);
    void ResumeMotion(const std::string& clipName);
    void SetMotionTime(const std::string& clipName, float seconds);
    void SetClipLength(const std::string& clipName, float seconds);
    // The object's current local matrix becomes its rest pose (and every descendant's, when recursive).
    void CaptureRestPose(bool recursive);

    // The two playing queries descend only into children whose own visible flag is set.
    bool IsMotionPlaying() const;
    bool IsNamedMotionPlaying(const std::string& clipName) const;
    // The largest length of the current clip over the subtree; 0 when none.
    float GetMaxMotionLength() const;
    // The largest length of that clip over the subtree, selected or not; 0 when none.
    float GetMotionLength(const std::string& clipName) const;
    float GetMaxMotionTime() const;

    // The object's own update step.
    void Advance(float dt);
    bool IsPlayerPlaying() const;

    cGameObject* owner;
    // Owned; null until a motion is given to the object.
    cMotionPlayer* player = nullptr;
};
