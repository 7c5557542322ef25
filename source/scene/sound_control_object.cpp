/*
 * Plays sounds at set times of the object's motion. OnCreate parses the numbered properties into
 * keys, and Update compares the motion's time before and after each step to find the keys just
 * passed.
 */
#include "source/scene/sound_control_object.h"

#include "source/dsound/sound_player.h"
#include "source/property.h"
#include "source/scene/motion_player.h"
#include "source/string_utils.h"

cSoundControlObject::cSoundControlObject(const std::string& name, cGameObject* parent)
    : cGameObject(name, parent) {}

// "1.5, boom, loop" gives time 1.5, sound boom and loop set; another third part leaves loop false.
// Text without a comma gives a default key.
cSoundControlObject::sKey cSoundControlObject::ParseKey(const std::string& text) {
    sKey key;
    const size_t comma = text.find(',');
    if (comma == std::string::npos)
        return key;
    key.time = ParseFloatPrefix(text.substr(0, comma));
    std::string rest = text.substr(comma + 1);
    TrimString(rest);
    const size_t second = rest.find(',');
    if (second != std::string::npos) {
        std::string flag = rest.substr(second + 1);
        TrimString(flag);
        key.loop = flag == "loop";
        rest.erase(second);
    }
    key.sound.SetByName(rest);
    return key;
}

void cSoundControlObject::OnCreate() {
    keys.clear();
    // Numbering starts at 1 and must have no gaps: with sound1 and sound3, reading stops at the
    // missing sound2.
    for (int n = 1;; ++n) {
        const std::string text = properties.GetProperty("sound" + IntToString(n));
        if (text.empty())
            break;
        keys.push_back(ParseKey(text));
    }
}

float cSoundControlObject::GetCurrentKeyTime() const {
    return motions->player ? motions->player->GetCurrentKeyTime() : 0.0f;
}

void cSoundControlObject::Update(float dt) {
    // The interval excludes its start and includes its end: a key at 0.5 plays in the step from
    // 0.4 to 0.5 and not again from 0.5 to 0.6.
    const float previous = lastTime;
    cGameObject::Update(dt);
    if (!firstFrame && motions->IsMotionPlaying()) {
        const float current = GetCurrentKeyTime();
        lastTime = current;
        for (const sKey& key : keys)
            if (key.sound && previous < key.time && key.time <= current)
                cSoundPlayer::Instance()->Play(key.sound.Get(), key.loop, false);
    }
    firstFrame = false;
}
