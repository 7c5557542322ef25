/*
 * Plays each sound effect through its own handle, which holds a reference to the sound and a
 * pointer to a channel listed by cSoundManager. cSoundPlayer::Play creates the handles, and Update
 * deletes those that have ended. Stop only takes the channel away from a handle; the handle itself
 * leaves both containers in Update.
 */
#include "source/dsound/sound_player.h"

#include <algorithm>

#include "source/dsound/sound_channel.h"
#include "source/dsound/sound_manager.h"
#include "source/dsound/sound_resource.h"

namespace {

void StopManagedChannel(cSoundChannel* channel) {
    if (channel && cSoundManager::Exists())
        if (cSoundManager* manager = cSoundManager::Peek())
            manager->StopChannel(channel);
}

} // namespace

cSoundHandle::cSoundHandle(cSoundResource* sound) : m_sound(sound) {
    if (m_sound && !cResourceManager::IsShutDown())
        cResourceManager::Instance()->AddRef(m_sound);
}

cSoundHandle::~cSoundHandle() {
    // The channel goes before the reference: it was created on the sound's decoder, which
    // unloading the sound deletes.
    StopManagedChannel(m_channel);
    m_channel = nullptr;
    if (m_sound)
        ReleaseResource(m_sound);
}

void cSoundHandle::Play(bool fadeIn) {
    if (!m_sound)
        return;
    StopManagedChannel(m_channel);
    m_channel = nullptr;
    cSoundManager* manager = cSoundManager::Exists() ? cSoundManager::Peek() : nullptr;
    if (!manager)
        return;
    m_channel = manager->Play(m_sound, false);
    if (m_channel) {
        m_channel->SetLoop(m_loop);
        m_channel->Stop();
        m_channel->Start(fadeIn);
    }
}

void cSoundHandle::Stop() {
    StopManagedChannel(m_channel);
    m_channel = nullptr;
}

void cSoundHandle::SetLoop(bool loop) {
    // Remembered as well as applied, because Play makes a new channel each time and cSoundPlayer
    // sets the loop before there is one.
    m_loop = loop;
    if (m_channel)
        m_channel->SetLoop(loop);
}

bool cSoundHandle::IsPlaying() {
    return m_channel && m_channel->IsBufferPlaying();
}

cSoundPlayer::~cSoundPlayer() {
    Clear();
    m_owners.clear();
}

void cSoundPlayer::Play(cSoundResource* sound, bool loop, bool fadeIn) {
    if (!sound)
        return;
    cSoundHandle* handle = new cSoundHandle(sound);
    // Listed even when no channel can be made; IsPlaying is then false and the next Update drops
    // the handle.
    m_handles.push_back(handle);
    handle->SetLoop(loop);
    handle->Play(fadeIn);
    m_owners[handle] = sound->GetDecoder();
}

void cSoundPlayer::Stop(cSoundResource* sound) {
    if (!sound)
        return;
    cSoundDecoder* key = sound->GetDecoder();
    for (auto& owner : m_owners)
        if (owner.second == key)
            owner.first->Stop();
}

bool cSoundPlayer::IsPlaying(cSoundResource* sound) {
    if (!sound)
        return false;
    cSoundDecoder* key = sound->GetDecoder();
    for (auto& owner : m_owners)
        if (owner.second == key)
            return true;
    return false;
}

void cSoundPlayer::Update() {
    std::vector<cSoundHandle*> kept;
    kept.reserve(m_handles.size());
    for (cSoundHandle* handle : m_handles) {
        if (handle->IsPlaying()) {
            kept.push_back(handle);
            continue;
        }
        // Unmapped along with the delete, as Stop calls through the pointers kept in m_owners.
        m_owners.erase(handle);
        delete handle;
    }
    m_handles.swap(kept);
}

void cSoundPlayer::Clear() {
    for (cSoundHandle* handle : m_handles)
        delete handle;
    m_handles.clear();
}
