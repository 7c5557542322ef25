#pragma once
// The motion facade of a scene object: the keyframe player that moves, turns, scales and tints the
// object over time, and the operations that play, stop and query the players of a whole subtree.

class cGameObject;
class cMotionPlayer;

class cObjectMotions {
public:
    explicit cObjectMotions(cGameObject* owner) : owner(owner) {}
    virtual ~cObjectMotions();

    // Advances the player by dt when the object has one and it is playing (the object's update step).
    void Advance(float dt);
    bool IsPlayerPlaying() const;

    cGameObject* owner;
    // Owned; null until a motion is given to the object.
    cMotionPlayer* player = nullptr;
};
