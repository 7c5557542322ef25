#pragma once
// The hidden-object mini-game: a picture ("back") holding the things to find, and an inventory bar
// ("back/interface/inventory") with one slot per thing, named like it, showing its outline ("contour") and
// holding a copy ("item"). A click on a thing fades it and the outline out while an effect (the scene
// "ispy_sfx") plays where it was and the copy then flies into the slot. All found: "win", then the window
// closes and calls back the script that opened it ("show_ispy").
//
// Main thread only.

#include <string>
#include <vector>

#include "source/matrix.h"
#include "source/vector3d.h"
#include "source/windows/mini_game.h"

// A copy flying from where its thing was found into its slot, once the effect there has ended.
struct sIspyFlight {
    cVector3d start;
    cVector3d target;
    cGameObject* object = nullptr;
    cGameObject* effect = nullptr;
    float elapsed = 0.0f;
};

// A thing or an outline fading out.
struct sIspyFade {
    float elapsed = 0.0f;
    cGameObject* object = nullptr;
};

// One step of a flight: nothing while its effect plays "ispy_sfx", then 0.5 s along the straight line.
// True once the object is at the target.
bool IspyFlyStep(sIspyFlight& flight, float dt);
// One step of a fade over 0.4 s; true once the object is transparent and hidden.
bool IspyFadeStep(sIspyFade& fade, float dt);

class cIspyGame : public cMiniGame {
public:
    static constexpr float kFlightTime = 0.5f;
    static constexpr float kFadeTime = 0.4f;
    // The effects play in front of everything.
    static constexpr float kEffectDepth = -1000.0f;

    // One thing to find: its slot, the thing in the picture, the slot's "item" and "contour", the slot's
    // effect and the item's place in the slot.
    struct sSlot {
        cGameObject* slot = nullptr;
        cGameObject* pictureItem = nullptr;
        cGameObject* item = nullptr;
        cGameObject* contour = nullptr;
        cGameObject* effect = nullptr;
        cMatrix savedItemMatrix;
    };

    // A slot without its thing in the picture, or without its "item", is left out with a log line.
    cIspyGame(const std::string& sceneName, cScriptInterface* script, const std::string& callbackName,
              cGameObject* parent);
    ~cIspyGame() override;

    // On a fresh left press while working, the first thing still to find under the pointer is found.
    bool HandleInput() override;
    // Steps the flights and fades; "win" once everything is found and has arrived; hides after "win".
    void Update(float dt) override;
    // Every thing back in the picture and every outline in its slot; takes the story busy flag.
    void Show() override;

    std::vector<sSlot> slots;
    std::vector<sIspyFlight> flights;
    std::vector<sIspyFade> fades;

private:
    void Find(sSlot& slot);
};
