#pragma once
// The audio singleton: owns the sound device and thread, keeps the live channels (sound effects and
// music), applies the "sound_volume" and "music_volume" settings, cross-fades music, pauses everything
// while the application is inactive and removes ended music on the main thread.

#include <atomic>
#include <string>
#include <vector>

#include "source/dsound/direct_sound.h"
#include "source/singleton.h"

class cSoundChannel;
class cSoundResource;

class cSoundManager : public Singletone<cSoundManager> {
public:
    // Music fades out over this many seconds when the next music starts.
    static constexpr float kMusicFadeSeconds = 1.1f;
    // The longest step the sound thread advances fades by.
    static constexpr float kMaxStep = 0.1f;

    cSoundManager();
    ~cSoundManager() override;

    // A new channel of the sound, listed but not started; null when the sound has no decoder, there
    // is no device or no free buffer.
    cSoundChannel* Play(cSoundResource* sound, bool isMusic);
    // Starts the music with a cross-fade, unless this music already plays at full volume.
    void PlayMusic(cSoundResource* music);
    // Deletes a listed sound-effect channel; music channels and unknown channels are left alone.
    void StopChannel(cSoundChannel* channel);
    // Unlists the channel; true when it was listed.
    bool RemoveChannel(cSoundChannel* channel);
    // What a channel's destructor calls: RemoveChannel while a manager exists.
    static void ForgetChannel(cSoundChannel* channel);
    static bool Exists() { return s_exists.load(); }

    // The sound thread's step, under the device lock.
    void Update(bool unused);
    // The main thread's step, once per frame.
    void UpdateChannels(float dt);
    // The application's activation listener.
    void PauseAll(bool active);

    void SetSoundVolumePercent(int32_t percent);
    void SetMusicVolumePercent(int32_t percent);
    // The settings' setters: a changed value is applied in whole percent.
    void SetSoundVolume(const float& volume);
    void SetMusicVolume(const float& volume);
    float GetSoundVolume() const { return m_soundSetting; }
    float GetMusicVolume() const { return m_musicSetting; }

    cDirectSound& GetDevice() { return m_device; }
    // Copies of the lists, taken under the device lock.
    std::vector<cSoundChannel*> GetSoundChannels();
    std::vector<cSoundChannel*> GetMusicChannels();
    float GetSoundChannelVolume() const { return m_soundVolume; }
    float GetMusicChannelVolume() const { return m_musicVolume; }

private:
    // The text forms the settings store binds to.
    void GetMusicVolumeText(std::string& text);
    void SetMusicVolumeText(std::string& text);
    void GetSoundVolumeText(std::string& text);
    void SetSoundVolumeText(std::string& text);

    double m_lastUpdateTime = 0.0;
    std::vector<cSoundChannel*> m_soundChannels;
    std::vector<cSoundChannel*> m_musicChannels;
    cDirectSound m_device;
    bool m_soundEnabled = true;
    float m_soundVolume = 1.0f;
    bool m_musicEnabled = true;
    float m_musicVolume = 1.0f;
    float m_musicSetting = 1.0f;
    float m_soundSetting = 1.0f;
    cDelegateHolder<bool> m_activationListener;

    static std::atomic<bool> s_exists;
};
