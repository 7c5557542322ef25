#pragma once
// The game's entry for sound effects: plays a sound resource through a handle, remembers which handles
// belong to which sound so that a sound can be stopped or asked about, and drops ended handles.

#include <cstddef>
#include <map>
#include <vector>

#include "source/singleton.h"

class cSoundChannel;
class cSoundDecoder;
class cSoundResource;

class cSoundHandle {
public:
    // Holds one reference of the sound.
    explicit cSoundHandle(cSoundResource* sound);
    ~cSoundHandle();
    cSoundHandle(const cSoundHandle&) = delete;
    cSoundHandle& operator=(const cSoundHandle&) = delete;

    // Stops the old channel and plays the sound on a new one (none when the sound cannot play).
    void Play(bool fadeIn);
    void Stop();
    void SetLoop(bool loop);
    // The channel exists and its buffer plays.
    bool IsPlaying();

    cSoundResource* GetResource() const { return m_sound; }
    bool IsLooped() const { return m_loop; }
    cSoundChannel* GetChannel() const { return m_channel; }

private:
    cSoundResource* m_sound;
    cSoundChannel* m_channel = nullptr;
    bool m_loop = false;
};

class cSoundPlayer : public Singletone<cSoundPlayer> {
public:
    cSoundPlayer() = default;
    ~cSoundPlayer() override;

    void Play(cSoundResource* sound, bool loop = false, bool fadeIn = false);
    // Stops every handle of the sound; they stay listed until the next Update.
    void Stop(cSoundResource* sound);
    // Whether a handle of the sound is still listed.
    bool IsPlaying(cSoundResource* sound);
    // Once per frame: drops the handles that no longer play.
    void Update();
    void Clear();

    size_t GetHandleCount() const { return m_handles.size(); }
    const std::vector<cSoundHandle*>& GetHandles() const { return m_handles; }

private:
    std::vector<cSoundHandle*> m_handles;
    std::map<cSoundHandle*, cSoundDecoder*> m_owners;
};
