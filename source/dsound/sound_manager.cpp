/*
 * Starts and tracks the channels that play effects and music, and turns the two volume settings
 * into channel volumes. Play asks the device for a channel and lists it; from then on the sound
 * thread advances its fades in Update, while UpdateChannels on the main thread checks for the end
 * and deletes finished music. The threads meet in the two channel lists, which the device's lock
 * guards. Deleting a channel unlists it through ForgetChannel, so s_exists has to stay true until
 * the destructor has emptied both lists.
 */
#include "source/dsound/sound_manager.h"

#include <algorithm>

#include "source/config.h"
#include "source/dsound/sound_channel.h"
#include "source/dsound/sound_resource.h"
#include "source/property.h"
#include "source/string_utils.h"
#include "sources/win32/application.h"

std::atomic<bool> cSoundManager::s_exists{false};

namespace {

const char* const kMusicVolumeKey = "music_volume";
const char* const kSoundVolumeKey = "sound_volume";

// Truncated, as the settings have always been applied; held to 0..100 because a value read from the
// settings file may be anything (nan gives 0).
int32_t ToPercent(float volume) {
    // Negated because a comparison with nan is false: nan takes this exit too, where "volume <= 0"
    // would let it through to the cast.
    if (!(volume > 0.0f))
        return 0;
    if (volume >= 1.0f)
        return 100;
    // Truncated to whole percent, with room for the float's own rounding: "0.53" is held a hair below 0.53,
    // and the percent the player chose must not come back one lower.
    return static_cast<int32_t>(static_cast<double>(volume) * 100.0 + 1e-4);
}

} // namespace

cSoundManager::cSoundManager() {
    cConfig* config = cConfig::Instance();
    m_musicSetting = ParseFloatPrefix(config->GetValue(kMusicVolumeKey));
    m_soundSetting = ParseFloatPrefix(config->GetValue(kSoundVolumeKey));
    s_exists = true;
    m_soundEnabled = true;
    m_musicEnabled = true;
    m_soundVolume = 1.0f;
    m_musicVolume = 1.0f;
    RegisterSoundResources(cResourceManager::Instance());
    cWin32Application* application = cWin32Application::Instance();
    // Set before the thread starts: its first step reads it.
    m_lastUpdateTime = application->GetTime();
    m_device.SetUpdateDelegate(MemberDelegate(this, &cSoundManager::Update));
    m_device.Start();

    PropertySet& settings = config->GetSettings();
    settings.BindAccessor(kMusicVolumeKey, MemberDelegate(this, &cSoundManager::GetMusicVolumeText),
                          MemberDelegate(this, &cSoundManager::SetMusicVolumeText));
    settings.BindAccessor(kSoundVolumeKey, MemberDelegate(this, &cSoundManager::GetSoundVolumeText),
                          MemberDelegate(this, &cSoundManager::SetSoundVolumeText));
    config->Persist(kMusicVolumeKey);
    config->Persist(kSoundVolumeKey);
    // Even the loaded values go through whole percent, so a stored 0.537 becomes 53, and both the
    // setting and the channel volume end up as 0.53.
    SetSoundVolumePercent(ToPercent(m_soundSetting));
    SetMusicVolumePercent(ToPercent(m_musicSetting));

    m_activationListener = MemberDelegate(this, &cSoundManager::PauseAll);
    application->AddListener(m_activationListener);
}

cSoundManager::~cSoundManager() {
    // Stopped before anything is torn down, so Update no longer walks the lists while they are
    // emptied.
    m_device.StopThread();
    // Neither the application nor the settings may call into a manager that is gone; at process exit
    // both are already destroyed.
    if (cWin32Application* application = cWin32Application::Peek())
        application->RemoveListener(m_activationListener);
    if (cConfig* config = cConfig::Peek()) {
        // The texts are taken from the fields first; then plain stores replace the accessors that
        // point at this object, and only then are the values written, so they land in the stores
        // and outlive the manager.
        std::string music = FloatToString(m_musicSetting);
        std::string sound = FloatToString(m_soundSetting);
        PropertySet& settings = config->GetSettings();
        settings[kMusicVolumeKey].SetModifier(cSharedPtr<PropertyValue>(new PropertyValueStore()));
        settings[kSoundVolumeKey].SetModifier(cSharedPtr<PropertyValue>(new PropertyValueStore()));
        config->SetValue(kMusicVolumeKey, music);
        config->SetValue(kSoundVolumeKey, sound);
    }
    {
        cCriticalSectionLock lock(m_device.GetLock());
        // ForgetChannel does nothing once s_exists is false, so clearing the flag before these
        // loops would leave the deleted channel at the front, to be deleted again.
        while (!m_musicChannels.empty())
            delete m_musicChannels.front(); // its destructor unlists it
        while (!m_soundChannels.empty())
            delete m_soundChannels.front();
    }
    s_exists = false;
}

cSoundChannel* cSoundManager::Play(cSoundResource* sound, bool isMusic) {
    if (!sound || !sound->GetDecoder())
        return nullptr;
    cSoundDecoder* key = sound->GetDecoder();
    cCriticalSectionLock lock(m_device.GetLock());
    cSoundChannel* channel = m_device.CreateChannel(key, sound);
    if (!channel)
        return nullptr;
    if (!channel->HasBuffer()) {
        m_device.DeleteChannel(channel);
        return nullptr;
    }
    if (isMusic) {
        // The old music is faded before the new channel joins the list, or the newcomer would fade
        // out with it. Faded channels stay listed until UpdateChannels finds them finished.
        for (cSoundChannel* music : m_musicChannels)
            music->FadeOut(kMusicFadeSeconds);
        m_musicChannels.push_back(channel);
        channel->SetLoop(true);
        channel->SetEnabled(m_musicEnabled);
        channel->SetVolume(m_musicVolume);
    } else {
        m_soundChannels.push_back(channel);
        channel->SetEnabled(m_soundEnabled);
        channel->SetVolume(m_soundVolume);
    }
    return channel;
}

void cSoundManager::PlayMusic(cSoundResource* music) {
    if (!music)
        return;
    // A sound's first use reads and probes its bytes, which may log: not under the device's lock.
    cSoundDecoder* key = music->GetDecoder();
    // Play takes this lock again below, as a channel's destructor does inside StopChannel; both
    // rely on a critical section letting its own thread in twice.
    cCriticalSectionLock lock(m_device.GetLock());
    for (cSoundChannel* channel : m_musicChannels) {
        if (channel->GetSoundKey() != key)
            continue;
        if (channel->IsPlaying())
            return;
        channel->Resume();
    }
    if (cSoundChannel* channel = Play(music, true)) {
        channel->SetLoop(true);
        channel->Start(true);
    }
}

void cSoundManager::StopChannel(cSoundChannel* channel) {
    if (!Exists() || !channel)
        return;
    cCriticalSectionLock lock(m_device.GetLock());
    // The pointer is only compared until the list shows it, so a handle may pass a channel that is
    // already gone. The delete erases the entry, which is why the iterator is not used afterwards.
    if (std::find(m_soundChannels.begin(), m_soundChannels.end(), channel) != m_soundChannels.end())
        delete channel;
}

bool cSoundManager::RemoveChannel(cSoundChannel* channel) {
    if (!Exists())
        return false;
    cCriticalSectionLock lock(m_device.GetLock());
    for (std::vector<cSoundChannel*>* list : {&m_musicChannels, &m_soundChannels}) {
        auto found = std::find(list->begin(), list->end(), channel);
        if (found != list->end()) {
            list->erase(found);
            return true;
        }
    }
    return false;
}

void cSoundManager::ForgetChannel(cSoundChannel* channel) {
    if (!Exists())
        return;
    if (cSoundManager* manager = Peek())
        manager->RemoveChannel(channel);
}

void cSoundManager::Update(bool) {
    cCriticalSectionLock lock(m_device.GetLock());
    double now = cWin32Application::Instance()->GetTime();
    // Capped, and never backwards when the clock is reset.
    float dt = std::clamp(static_cast<float>(now - m_lastUpdateTime), 0.0f, kMaxStep);
    // Moves on by the full time even when the step was capped: after a 0.25 s gap the fades
    // advance by 0.1 s and the rest is dropped; a clock set back by 2 s gives a step of 0.
    m_lastUpdateTime = now;
    if (m_musicEnabled)
        for (cSoundChannel* channel : m_musicChannels)
            channel->Tick(dt);
    if (m_soundEnabled)
        for (cSoundChannel* channel : m_soundChannels)
            channel->Tick(dt);
}

void cSoundManager::UpdateChannels(float dt) {
    cCriticalSectionLock lock(m_device.GetLock());
    // Sounds started before the window came to the front (the menu music, started while the game loads)
    // play once the program runs active; a program that goes to the background later pauses them all.
    cWin32Application* application = cWin32Application::Peek();
    if (application && application->IsActive())
        for (std::vector<cSoundChannel*>* list : {&m_musicChannels, &m_soundChannels})
            for (cSoundChannel* channel : *list)
                if (channel->IsWaitingForForeground())
                    channel->Resume();
    if (m_musicEnabled) {
        for (cSoundChannel* channel : m_musicChannels)
            channel->CheckFinished(dt);
        // Collected first, because deleting a channel erases it from m_musicChannels and would
        // break a loop running over that list.
        std::vector<cSoundChannel*> finished;
        for (cSoundChannel* channel : m_musicChannels)
            if (channel->IsFinished())
                finished.push_back(channel);
        for (cSoundChannel* channel : finished)
            m_device.DeleteChannel(channel);
    }
    // Ended effects are checked but not deleted here: a handle in cSoundPlayer may still point at
    // one, and deletes it through StopChannel.
    if (m_soundEnabled)
        for (cSoundChannel* channel : m_soundChannels)
            channel->CheckFinished(dt);
}

// True resumes and false pauses, whatever the name suggests.
void cSoundManager::PauseAll(bool active) {
    cCriticalSectionLock lock(m_device.GetLock());
    for (std::vector<cSoundChannel*>* list : {&m_musicChannels, &m_soundChannels}) {
        for (cSoundChannel* channel : *list) {
            if (active)
                channel->Resume();
            else
                channel->Pause();
        }
    }
}

void cSoundManager::SetSoundVolumePercent(int32_t percent) {
    cCriticalSectionLock lock(m_device.GetLock());
    // The setting is overwritten with the applied value, so what is read back matches the
    // channels. There is no clamp here: the setters pass 0..100 from ToPercent.
    m_soundVolume = m_soundSetting = static_cast<float>(percent) / 100.0f;
    for (cSoundChannel* channel : m_soundChannels)
        channel->SetVolume(m_soundVolume);
}

void cSoundManager::SetMusicVolumePercent(int32_t percent) {
    cCriticalSectionLock lock(m_device.GetLock());
    m_musicVolume = m_musicSetting = static_cast<float>(percent) / 100.0f;
    for (cSoundChannel* channel : m_musicChannels)
        channel->SetVolume(m_musicVolume);
}

void cSoundManager::SetSoundVolume(const float& volume) {
    // Compares with the value already rounded: 0.537 is stored as 0.53, so setting 0.537 again is
    // applied once more with the same result. Nan equals nothing and goes on to become 0.
    if (volume == m_soundSetting)
        return;
    m_soundSetting = volume;
    SetSoundVolumePercent(ToPercent(volume));
}

void cSoundManager::SetMusicVolume(const float& volume) {
    if (volume == m_musicSetting)
        return;
    m_musicSetting = volume;
    SetMusicVolumePercent(ToPercent(volume));
}

void cSoundManager::GetMusicVolumeText(std::string& text) {
    text = FloatToString(GetMusicVolume());
}

void cSoundManager::SetMusicVolumeText(std::string& text) {
    SetMusicVolume(ParseFloatPrefix(text));
}

void cSoundManager::GetSoundVolumeText(std::string& text) {
    text = FloatToString(GetSoundVolume());
}

void cSoundManager::SetSoundVolumeText(std::string& text) {
    SetSoundVolume(ParseFloatPrefix(text));
}

// The copy keeps a caller's loop valid, not the channels: StopChannel may delete one once the lock
// is released.
std::vector<cSoundChannel*> cSoundManager::GetSoundChannels() {
    cCriticalSectionLock lock(m_device.GetLock());
    return m_soundChannels;
}

std::vector<cSoundChannel*> cSoundManager::GetMusicChannels() {
    cCriticalSectionLock lock(m_device.GetLock());
    return m_musicChannels;
}
