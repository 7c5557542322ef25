#include "source/windows/loading_screen.h"

#include <algorithm>
#include <cmath>

#include "source/directx/graphics_resources.h"
#include "source/matrix.h"
#include "source/resource/resource_manager.h"
#include "source/scene/scene_resource.h"
#include "source/windows/message_box.h"
#include "sources/win32/application.h"

namespace {

// The content of a window from the scene of that name; a missing scene leaves the window empty, which the
// chain takes as a logo or a progress without clips.
void CreateFromSceneIfThere(cGameWindow* window, const std::string& sceneName) {
    cResourceRef<cSceneResource> scene(sceneName);
    if (scene)
        window->CreateChildren(scene->GetRoot());
}

bool HasSplashTexture() {
    cResourceManager* manager = cResourceManager::Instance();
    cCriticalSectionLock lock(manager->GetLock());
    return cResourceManager::GetRegistry<cTextureResource>().count("splash") != 0;
}

// How long the loading thread waits for the logos between looks once everything is built.
constexpr uint32_t kLogoWaitMilliseconds = 50;

} // namespace

cLogoWindow::cLogoWindow(const std::string& sceneName, cGameWindow* next, cLoadingScreen* owner)
    : cGameWindow(sceneName, nullptr, true), next(next), owner(owner) {
    CreateFromSceneIfThere(this, sceneName);
    if (next)
        next->properties.SetProperty("logo_end", "false");
    cMatrix local;
    local.Translation(cVector3d(0.0f, 0.0f, -1000.0f));
    transform.SetLocal(local);
}

cLogoWindow::~cLogoWindow() {
    if (owner)
        owner->ForgetLogo(this);
}

bool cLogoWindow::HandleInput() {
    if (skipLock >= 0.0f || !LeftButtonPressed() || state == kDisappearing || state == kClosed)
        return false;
    const float t = std::max(animations->GetMaxAnimationTime(), motions->GetMaxMotionTime());
    const float length = std::max(animations->GetMaxAnimationLength(), motions->GetMaxMotionLength());
    Hide();
    // How much of the logo's own clips is left: a logo clicked early leaves from near the end of its
    // "disappear" clips, one clicked late plays them almost whole. Nothing playing (no clip of any length)
    // plays them whole rather than dividing by nothing.
    float fraction = length > 0.0f ? 1.0f - t / length : 0.0f;
    if (!std::isfinite(fraction))
        fraction = 0.0f;
    fraction = std::clamp(fraction, 0.0f, 1.0f);
    animations->SetAnimationPosition(fraction);
    const float disappear = std::max(animations->GetMaxAnimationLength(), motions->GetMaxMotionLength());
    motions->SetMotionTime("disappear", disappear * fraction);
    return false;
}

void cLogoWindow::Update(float dt) {
    cGameWindow::Update(dt);
    skipLock -= dt;
}

void cLogoWindow::ChangeState(int32_t newState) {
    cGameWindow::ChangeState(newState);
    switch (newState) {
    case kWorking:
        if (node->children.empty())
            Hide();
        break;
    case kDisappearing:
        if (next)
            next->Show();
        break;
    case kClosed:
        if (next)
            next->properties.SetProperty("logo_end", "true");
        CloseMessageBoxes();
        break;
    default:
        break;
    }
    if (owner)
        owner->OnLogoChanged();
}

cLoadingScreen::cLoadingScreen(bool withLogos) : cGameWindow("loading", nullptr, true) {
    m_completeHandler = &events["on_complete"];
    CreateFromSceneIfThere(this, "game_loading");
    if (withLogos) {
        logos[0] = new cLogoWindow("kestrow_logo", this, this);
        if (HasSplashTexture()) {
            logos[1] = new cLogoWindow("miravel_logo_splash", logos[0], this);
            logos[2] = new cLogoWindow("portal_logo", logos[1], this);
        } else {
            logos[1] = new cLogoWindow("miravel_logo", logos[0], this);
        }
        (logos[2] ? logos[2] : logos[1])->Show();
    }
    OnLogoChanged();
}

cLoadingScreen::~cLoadingScreen() {
    StopLoading();
    if (m_ownsCloseHandler)
        if (cWin32Application* application = cWin32Application::Peek())
            application->SetCloseHandler(cDelegateHolder<bool>());
    // A logo may have gone before the screen (the scene deletes its objects last-first at exit): those
    // took themselves off the list.
    for (cLogoWindow*& logo : logos) {
        if (!logo)
            continue;
        logo->owner = nullptr;
        logo->next = nullptr;
        logo->DeleteLater();
        logo = nullptr;
    }
}

void cLoadingScreen::StopLoading() {
    Stop();
}

void cLoadingScreen::OnLogoChanged() {
    const auto up = [](const cLogoWindow* logo) { return logo && logo->properties.visible; };
    const bool closed = logos[0] && !up(logos[0]) && !up(logos[1]) && !up(logos[2]);
    m_logosClosed.store(closed, std::memory_order_release);
    if (closed)
        m_wake.Set();
}

void cLoadingScreen::ForgetLogo(cLogoWindow* logo) {
    for (cLogoWindow*& entry : logos)
        if (entry == logo)
            entry = nullptr;
    for (cLogoWindow* entry : logos)
        if (entry && entry->next == logo)
            entry->next = nullptr;
    OnLogoChanged();
}

bool cLoadingScreen::Tick() {
    if (!m_started) {
        CreateMessageBoxes();
        m_started = true;
        return true;
    }
    const bool logosClosed = LogosClosed();
    if (!IsDone()) {
        if (!LoadStep())
            m_done.store(true, std::memory_order_release);
        return true;
    }
    if (logosClosed)
        return false;
    // Everything is built; the logos still play. The last one going (or a stop) wakes the thread.
    m_wake.Wait(kLogoWaitMilliseconds);
    return !LogosClosed();
}

void cLoadingScreen::Wake() {
    m_wake.Set();
}

void cLoadingScreen::PlaceProgress() {
    motions->SetMotionTime("loading", progressTime);
    animations->SetNamedAnimationPosition("loading", duration > 0.0f ? progressTime / duration : 0.0f);
}

void cLoadingScreen::Update(float dt) {
    cGameWindow::Update(dt);
    progressTime = std::clamp(progressTime + dt, 0.0f, GetTarget() * duration);
    PlaceProgress();
    if (!IsDone())
        return;
    if (!closeHandlerSwitched) {
        m_ownsCloseHandler = false;
        cWin32Application::Instance()->SetCloseHandler(cDelegateHolder<bool>());
        InstallCloseHandler();
        closeHandlerSwitched = true;
    }
    if (std::fabs(progressTime - duration) < 0.001f && state == kWorking)
        Hide();
}

void cLoadingScreen::ChangeState(int32_t newState) {
    cGameWindow::ChangeState(newState);
    if (newState == kDisappearing && m_completeHandler && !m_completeHandler->IsNull()) {
        // A copy: the handler may replace itself.
        tObjectHandler handler = *m_completeHandler;
        handler->Invoke(this);
    } else if (newState == kClosed) {
        DeleteLater();
    }
}

void cLoadingScreen::Show() {
    cWin32Application::Instance()->SetCloseHandler(MemberDelegate(this, &cLoadingScreen::CloseWhileLoading));
    m_ownsCloseHandler = true;
    // Both progress clips stand at their start until the loading moves them.
    motions->PlayMotion("loading");
    animations->PlayAnimation("loading");
    motions->StopMotions();
    animations->StopAnimations();
    animations->SetAnimationPosition(0.0f);
    cGameWindow::Show();
    duration = std::max(animations->GetAnimationLength("loading"), motions->GetMotionLength("loading"));
    if (GetTarget() >= 1.0f) {
        // Built before the logos ended: the progress stands at its end and the screen leaves at once.
        progressTime = duration;
        motions->SetMotionTime("loading", duration);
        animations->SetNamedAnimationPosition("loading", 1.0f);
        Hide();
    }
}

void cLoadingScreen::CloseWhileLoading(bool) {
    cWin32Application* application = cWin32Application::Instance();
    m_ownsCloseHandler = false;
    application->SetCloseHandler(cDelegateHolder<bool>());
    delete this;
    application->Quit();
}
