#pragma once
// The "sound_control" object plays sounds at key times of its motion: "sound1", "sound2", ... each give a
// key as "time, sound name" or "time, sound name, loop". A key plays in the update in which the time of
// the motion's current key first reaches or passes it, while a motion plays in the object's subtree.

#include <string>
#include <vector>

#include "source/dsound/sound_resource.h"
#include "source/scene/game_object.h"

class cSoundControlObject : public cGameObject {
public:
    struct sKey {
        float time = 0.0f;
        bool loop = false;
        // Empty when the name names no sound.
        cResourceRef<cSoundResource> sound;
    };

    cSoundControlObject(const std::string& name, cGameObject* parent);

    // Reads the keys from "sound1", "sound2", ... up to the first missing or empty one.
    void OnCreate() override;
    std::string GetTypeName() const override { return "sound_control"; }
    // Plays every key in (previous key time, current key time]; nothing in the first update.
    void Update(float dt) override;

    // One key text. Without a ",": time 0, no sound. Otherwise the time is the number before the first
    // ","; the rest, trimmed, names the sound, and when it holds another "," the part after that one,
    // trimmed, being exactly "loop" sets the loop flag (the name before it is not trimmed again).
    static sKey ParseKey(const std::string& text);
    // The time of the current key of the object's own motion player; 0 without a motion or keys.
    float GetCurrentKeyTime() const;

    static cGameObject* Create(const std::string& name, cGameObject* parent) {
        return new cSoundControlObject(name, parent);
    }

    std::vector<sKey> keys;
    float lastTime = 0.0f;
    bool firstFrame = true;
};
