#pragma once
// The base of every window and screen of the game: a scene object that shows and hides itself through
// the "appear", "working" and "disappear" animations and motions of its subtree, with optional open and
// close sounds and a music. A modal window also takes all input while it is shown.
//
// States: hidden -> (Show) appearing -> working -> (Hide, or a finite "working" clip ending) disappearing
// -> closed -> hidden at the next update. Show and Hide act in every state.

#include <string>

#include "source/dsound/sound_resource.h"
#include "source/scene/game_object.h"

class cGameWindow : public cGameObject {
public:
    enum eState : int32_t {
        kHidden = 0,
        kAppearing = 1,
        kWorking = 2,
        kDisappearing = 3,
        kClosed = 4,
    };

    // A null parent with attachToRoot hangs the window below the scene's camera object "camera"; that links
    // it into the live tree at once, so only the scene's own thread may ask for it. Another thread (the
    // loading thread) builds the window detached (attachToRoot false) and hands it over when it is complete
    // with PostAttachToCamera. The window starts hidden.
    cGameWindow(const std::string& name, cGameObject* parent, bool attachToRoot);
    ~cGameWindow() override;

    // The children take input only while the window works.
    bool HandleInput() override;
    // The subtree's update, then the state machine.
    void Update(float dt) override;

    // True when appearing is over.
    virtual bool UpdateAppear(float dt);
    // True when the working state ends by itself.
    virtual bool UpdateWorking(float dt);
    // True when disappearing is over.
    virtual bool UpdateDisappear(float dt);
    // Called on entering the closed state.
    virtual void OnClosed() {}
    // Stores the state without side effects.
    virtual void SetStateRaw(int32_t newState) { state = newState; }
    // Enters a state: shows or hides the window and starts the state's clips.
    virtual void ChangeState(int32_t newState);
    // Open sound and music, then appearing.
    virtual void Show();
    // Close sound, then disappearing.
    virtual void Hide();

    // The window's content from the root record of the scene description of that name; a missing scene is
    // logged and leaves the window empty (false).
    bool CreateFromScene(const std::string& sceneName);
    // The sound resource of that name becomes the window's music (none when there is no such sound).
    void SetMusic(const std::string& name);
    // Sets the handler of the event on the child at path; the child, or null (nothing bound) when the path
    // does not exist.
    cGameObject* BindEvent(const std::string& path, const std::string& eventName,
                           const tObjectHandler& handler);
    // Any thread: under the scene lock, queues the finished detached window for attachment below the scene
    // camera object in the scene's next update.
    void PostAttachToCamera();

    // The left mouse button went down this frame (false without an input manager).
    static bool LeftButtonPressed();

    int32_t GetState() const { return state; }
    // Appearing or working: the window is up and not on its way out.
    bool IsUp() const { return state == kAppearing || state == kWorking; }

    cResourceRef<cSoundResource> openSound;
    cResourceRef<cSoundResource> closeSound;
    int32_t state = kHidden;
    // The working state never ends by itself.
    bool keepWorking = false;
    // The clip started for the current state is running, so the state ends when it finishes.
    bool timedState = false;
    cResourceRef<cSoundResource> music;
};

// A game window that is the top modal object while it is shown: only its subtree takes input.
class cModalWindow : public cGameWindow {
public:
    using cGameWindow::cGameWindow;

    void Show() override;
    // Leaves the modal list at once, while it is still disappearing.
    void Hide() override;
};
