/*
 * Drives a window through its life as a small state machine. Show and Hide enter a state through
 * ChangeState, which starts that state's clip as both an animation and a motion and notes in
 * timedState whether either one plays. Update then asks the check of the current state each frame
 * whether to move on. Without a clip, appearing and disappearing end at the next update, while
 * working lasts until Hide. The remaining functions build the content and attach the window to the
 * scene.
 */
#include "source/windows/game_window.h"

#include "source/dsound/sound_manager.h"
#include "source/dsound/sound_player.h"
#include "source/input_manager.h"
#include "source/log.h"
#include "source/scene/camera_object.h"
#include "source/scene/game_object_manager.h"
#include "source/scene/scene_resource.h"

namespace {

const char* StateClipName(int32_t state) {
    switch (state) {
    case cGameWindow::kAppearing:
        return "appear";
    case cGameWindow::kWorking:
        return "working";
    case cGameWindow::kDisappearing:
        return "disappear";
    default:
        return "";
    }
}

// Called from the constructor's initializer list, since the base object needs its parent while it
// is being built. A given parent wins whatever attachToRoot says.
cGameObject* WindowParent(const std::string& name, cGameObject* parent, bool attachToRoot) {
    if (parent || !attachToRoot)
        return parent;
    cGameObjectManager* manager = cGameObjectManager::Instance();
    if (!manager->IsSceneThread()) {
        // Linking into the live tree from here would race the main thread's passes.
        ZT_LOG(2,
               "Window %s built off the scene thread asked to hang below the camera; it stays detached "
               "until it is posted",
               name.c_str());
        return nullptr;
    }
    return manager->GetCamera();
}

void PlayWindowSound(const cResourceRef<cSoundResource>& sound) {
    if (sound)
        cSoundPlayer::Instance()->Play(sound.Get(), false, false);
}

} // namespace

cGameWindow::cGameWindow(const std::string& name, cGameObject* parent, bool attachToRoot)
    : cGameObject(name, WindowParent(name, parent, attachToRoot)) {
    properties.visible = false;
    SetJustShown(false);
    // Hidden itself, so hidden in the tree too: the first Show counts as showing a hidden window.
    properties.visibleInTree = false;
}

cGameWindow::~cGameWindow() {
    music.Reset();
    closeSound.Reset();
    openSound.Reset();
}

// True stops the input at this window, so its children see none of it.
bool cGameWindow::HandleInput() {
    return state != kWorking;
}

// The subtree goes first, so the checks see its state of this frame. The switch makes at most one
// change per call: after Hide without clips, one update closes the window and the following one
// makes it hidden.
void cGameWindow::Update(float dt) {
    cGameObject::Update(dt);
    switch (state) {
    case kAppearing:
        if (UpdateAppear(dt))
            ChangeState(kWorking);
        break;
    case kWorking:
        if (UpdateWorking(dt))
            ChangeState(kDisappearing);
        break;
    case kDisappearing:
        if (UpdateDisappear(dt))
            ChangeState(kClosed);
        break;
    case kClosed:
        ChangeState(kHidden);
        break;
    default:
        break;
    }
}

// Only the clip named "appear" counts, so other animations in the window do not delay the working
// state. Both its animation and its motion must have ended.
bool cGameWindow::UpdateAppear(float) {
    return !timedState ||
           (!animations->IsAnimationPlaying("appear") && !motions->IsNamedMotionPlaying("appear"));
}

// Unlike the checks for appearing and disappearing, this one waits for every animation and motion
// of the window, so an effect started meanwhile keeps it open beyond the end of "working".
bool cGameWindow::UpdateWorking(float) {
    return timedState && !animations->IsAnyAnimationPlaying() && !motions->IsMotionPlaying();
}

bool cGameWindow::UpdateDisappear(float) {
    return !timedState ||
           (!animations->IsAnimationPlaying("disappear") && !motions->IsNamedMotionPlaying("disappear"));
}

void cGameWindow::ChangeState(int32_t newState) {
    SetStateRaw(newState);
    switch (newState) {
    case kHidden:
        SetJustShown(false);
        properties.visible = false;
        break;
    case kAppearing:
    case kWorking:
    case kDisappearing: {
        properties.SetVisible(true);
        const std::string clip = StateClipName(newState);
        animations->PlayAnimation(clip);
        motions->PlayMotion(clip);
        // Read right after starting the clip: a clip that neither side has leaves this false. With
        // keepWorking the "working" clip still plays, but its end no longer closes the window.
        timedState = animations->IsAnimationPlaying(clip) || motions->IsNamedMotionPlaying(clip);
        if (newState == kWorking && keepWorking)
            timedState = false;
        break;
    }
    case kClosed:
        SetJustShown(false);
        properties.visible = false;
        // Called last, with the state already closed and the window hidden, so a Show made from an
        // override is not undone here.
        OnClosed();
        break;
    default:
        break;
    }
}

void cGameWindow::Show() {
    // Over every window shown before, in the draw order.
    if (cGameObjectManager::Exists())
        showOrder = cGameObjectManager::Instance()->TakeShowOrder();
    PlayWindowSound(openSound);
    if (music)
        cSoundManager::Instance()->PlayMusic(music.Get());
    ChangeState(kAppearing);
}

// Acts on a hidden window too: entering the disappearing state makes it visible again, and it then
// passes through closed, OnClosed included.
void cGameWindow::Hide() {
    PlayWindowSound(closeSound);
    ChangeState(kDisappearing);
}

bool cGameWindow::CreateFromScene(const std::string& sceneName) {
    cResourceRef<cSceneResource> scene(sceneName);
    return CreateChildren(scene ? scene->GetRoot() : nullptr);
}

void cGameWindow::SetMusic(const std::string& name) {
    // The parameter hides the member of the same name, so this->name is the window's own name and
    // plain name is the sound's.
    cResourceUser user("screen " + this->name + " (music)");
    music.SetNeeded(name);
}

cGameObject* cGameWindow::BindEvent(const std::string& path, const std::string& eventName,
                                    const tObjectHandler& handler) {
    cGameObject* child = node->FindChildByPath(path);
    if (child)
        child->SetEventHandler(eventName, handler);
    return child;
}

void cGameWindow::PostAttachToCamera() {
    cGameObjectManager* manager = cGameObjectManager::Instance();
    // Held across both reading the camera and queueing the window.
    cCriticalSectionLock lock(manager->sceneLock);
    manager->PostAttach(this, manager->GetCamera(), tObjectHandler());
}

bool cGameWindow::LeftButtonPressed() {
    const cInputManager* input = cInputManager::Peek();
    if (!input)
        return false;
    const sInputState& mouse = input->GetState(kSlotMouse);
    // Down now and up in the previous state, so a held button counts for one frame only.
    return mouse.current[0] != 0 && mouse.previous[0] == 0;
}

void cModalWindow::Show() {
    cGameWindow::Show();
    SetModal(true);
}

void cModalWindow::Hide() {
    cGameWindow::Hide();
    SetModal(false);
}
