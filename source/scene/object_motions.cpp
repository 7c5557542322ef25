/*
 * Carries motion requests through a scene object's subtree and owns the one player the object
 * itself may have. Play, stop, seek and length requests share a parents-first walk, with any
 * clip-name test made inside the visitor. The subtree playing queries use a second walk that ends
 * at the first yes, while the length and time queries fold the first walk into a maximum. Advance
 * and IsPlayerPlaying look at the object's own player alone, so stepping a parent here does not
 * step its children.
 */
#include "source/scene/object_motions.h"

#include "source/scene/game_object.h"
#include "source/scene/motion_player.h"

namespace {

// Visits every player of the subtree, parents first, children in order.
template <class F> void ForEachPlayer(cGameObject* object, const F& f) {
    if (object->motions->player)
        f(*object->motions->player);
    for (cGameObject* child : object->node->children)
        ForEachPlayer(child, f);
}

// The object's player, or one reached through children with the own visible flag set, answers yes.
template <class F> bool AnyVisiblePlayer(const cGameObject* object, const F& f) {
    if (object->motions->player && f(*object->motions->player))
        return true;
    // A hidden child cuts off its whole branch, even a visible grandchild that is playing. The
    // starting object's own flag is not tested.
    for (const cGameObject* child : object->node->children)
        if (child->properties.visible && AnyVisiblePlayer(child, f))
            return true;
    return false;
}

template <class F> float MaxOverPlayers(cGameObject* object, const F& f) {
    // Starting from 0 makes a subtree without players answer 0; lengths 0.5, 2 and 1.25 give 2.
    float best = 0.0f;
    ForEachPlayer(object, [&](cMotionPlayer& p) {
        const float value = f(p);
        if (value > best)
            best = value;
    });
    return best;
}

} // namespace

cObjectMotions::~cObjectMotions() {
    delete player;
}

void cObjectMotions::SetMotion(const std::string& motionName) {
    // The new player is built before the old one is deleted, so a constructor that throws leaves
    // the old player in place.
    cMotionPlayer* created = new cMotionPlayer(&owner->transform, cResourceRef<cMotionResource>(motionName));
    delete player;
    player = created;
    owner->hasParts = 1;
    owner->hasMotionPlayer = 1;
    created->flagOwner = owner;
    // Comes last, so an owner marked idle is notified with its new player and flags already set.
    if (owner->updateIdle)
        owner->NoteIdle();
}

void cObjectMotions::PlayMotion(const std::string& clipName) {
    ForEachPlayer(owner, [&](cMotionPlayer& p) { p.Play(clipName); });
}

void cObjectMotions::StopMotions() {
    ForEachPlayer(owner, [](cMotionPlayer& p) { p.Stop(); });
}

void cObjectMotions::ResumeMotions() {
    ForEachPlayer(owner, [](cMotionPlayer& p) { p.Resume(); });
}

void cObjectMotions::StopMotion(const std::string& clipName) {
    ForEachPlayer(owner, [&](cMotionPlayer& p) {
        if (p.currentName == clipName)
            p.Stop();
    });
}

void cObjectMotions::ResumeMotion(const std::string& clipName) {
    ForEachPlayer(owner, [&](cMotionPlayer& p) {
        if (p.currentName == clipName)
            p.Resume();
    });
}

void cObjectMotions::SetMotionTime(const std::string& clipName, float seconds) {
    ForEachPlayer(owner, [&](cMotionPlayer& p) {
        if (p.currentName == clipName)
            p.SetTime(seconds);
    });
}

void cObjectMotions::SetClipLength(const std::string& clipName, float seconds) {
    ForEachPlayer(owner, [&](cMotionPlayer& p) { p.SetClipLength(clipName, seconds); });
}

void cObjectMotions::CaptureRestPose(bool recursive) {
    if (!recursive) {
        if (player)
            player->SetBasePose(owner->transform.local);
        return;
    }
    // Each player takes the matrix of its own target, so one call gives every object its own pose.
    ForEachPlayer(owner, [](cMotionPlayer& p) { p.SetBasePose(p.target->local); });
}

bool cObjectMotions::IsMotionPlaying() const {
    return AnyVisiblePlayer(owner, [](const cMotionPlayer& p) { return p.IsPlaying(); });
}

bool cObjectMotions::IsNamedMotionPlaying(const std::string& clipName) const {
    // Both tests must hold for the same player: one stopped on "appear" beside another playing
    // "working" does not make "appear" playing.
    return AnyVisiblePlayer(owner,
                            [&](const cMotionPlayer& p) { return p.IsPlaying() && p.currentName == clipName; });
}

float cObjectMotions::GetMaxMotionLength() const {
    return MaxOverPlayers(owner, [](const cMotionPlayer& p) { return p.GetCurrentLength(); });
}

float cObjectMotions::GetMotionLength(const std::string& clipName) const {
    return MaxOverPlayers(owner, [&](const cMotionPlayer& p) { return p.GetClipLength(clipName); });
}

float cObjectMotions::GetMaxMotionTime() const {
    return MaxOverPlayers(owner, [](const cMotionPlayer& p) { return p.time; });
}

void cObjectMotions::Advance(float dt) {
    if (player)
        player->Update(dt);
}

bool cObjectMotions::IsPlayerPlaying() const {
    return player && player->IsPlaying();
}
