/*
 * Builds one of five popup layouts from its scene and writes figures into it, with a font that
 * tells whether the player can meet them. The constructor finds the text objects once; those its
 * layout does not use stay null, and the setters skip null ones. The comparison with the game
 * state happens only inside a setter, so an open popup keeps its font until a setter is called
 * again.
 */
#include "source/windows/popup_window.h"

#include "game/game_state.h"
#include "source/log.h"
#include "source/matrix.h"
#include "source/scene/scene_resource.h"
#include "source/string_utils.h"

namespace {

struct sLayout {
    const char* scene;
    float z;
};

// By layout: buy, demolish, sell, repair, upgrade.
const sLayout kLayouts[] = {
    {"buy_popup", -1250.0f}, {"demolish_popup", -1250.0f}, {"sell_popup", -1250.0f},
    {"repair_popup", -1200.0f}, {"upgrade", -1250.0f},
};

void SetNote(cGameObject* note, bool shown) {
    if (note)
        note->SetVisible(shown);
}

} // namespace

void SetAffordableFigure(cGameObject* text, int32_t figure, bool affordable) {
    if (!text)
        return;
    text->properties.SetProperty("font_id", affordable ? "29" : "31");
    text->properties.SetProperty("text", IntToString(figure));
}

cPopupWindow::cPopupWindow(const std::string& name, cGameObject* parent, eLayout layout)
    : cHintPopup(name, parent, false), layout(layout) {
    // The layout is the index, so kLayouts must keep the order of eLayout: kRepair is 3 and picks
    // "repair_popup" at -1200.
    const sLayout& look = kLayouts[layout];
    cResourceRef<cSceneResource> scene(look.scene);
    if (!scene || !scene->GetRoot() || !CreateChildren(scene->GetRoot())) {
        ZT_LOG(1, "Popup scene \"%s\" not found: popup \"%s\" shows nothing", look.scene, name.c_str());
        OnCreate();
    }
    cGameObject* figures = node->FindChild("hotel_button_popup");
    if (!figures) {
        // Logged only when the scene has a root; a missing scene was reported above.
        if (scene && scene->GetRoot())
            ZT_LOG(1, "Popup scene \"%s\" has no \"hotel_button_popup\": its figures are not shown", look.scene);
    } else if (layout == kRepair || layout == kUpgrade) {
        materialsText = figures->node->FindChild("m");
        workersText = figures->node->FindChild("w");
        if (layout == kUpgrade) {
            noMaterial = figures->node->FindChild("no_material");
            noWorker = figures->node->FindChild("no_worker");
        }
    } else {
        // Buy, demolish and sell have a single figure, so materialsText and workersText stay null
        // for them.
        cost = figures->node->FindChild("cost");
    }
    transform.SetLocal(cMatrix().Translation(cVector3d(0.0f, 0.0f, look.z)));
}

cPopupWindow::~cPopupWindow() = default;

cPopupWindow* cPopupWindow::CreateBuy(const std::string& name, cGameObject* parent) {
    return new cPopupWindow(name, parent, kBuy);
}
cPopupWindow* cPopupWindow::CreateDemolish(const std::string& name, cGameObject* parent) {
    return new cPopupWindow(name, parent, kDemolish);
}
cPopupWindow* cPopupWindow::CreateSell(const std::string& name, cGameObject* parent) {
    return new cPopupWindow(name, parent, kSell);
}
cPopupWindow* cPopupWindow::CreateRepair(const std::string& name, cGameObject* parent) {
    return new cPopupWindow(name, parent, kRepair);
}
cPopupWindow* cPopupWindow::CreateUpgrade(const std::string& name, cGameObject* parent) {
    return new cPopupWindow(name, parent, kUpgrade);
}

void cPopupWindow::SetCost(int32_t figure) {
    if (layout != kBuy && layout != kDemolish && layout != kSell)
        return;
    // With 300 in money, a cost of 500 is written in font "31" and a cost of 200 in "29".
    SetAffordableFigure(cost, figure, CanAfford(eResource::Money, figure));
}

void cPopupWindow::SetMaterialNeed(int32_t materials) {
    if (layout != kRepair)
        return;
    SetAffordableFigure(materialsText, materials, CanAfford(eResource::Materials, materials));
}

void cPopupWindow::SetWorkerNeed(int32_t workers) {
    // Demolish and sell share one text between this setter and SetCost, so the later call wins.
    // Buy is left out, which keeps its price from being overwritten, and upgrade has
    // SetUpgradeWorkers.
    cGameObject* text = layout == kRepair ? workersText : (layout == kBuy || layout == kUpgrade ? nullptr : cost);
    if (text)
        text->properties.SetProperty("text", IntToString(workers));
}

void cPopupWindow::SetUpgradeMaterials(int32_t materials) {
    if (layout != kUpgrade)
        return;
    // One result drives both the font and the note, so they cannot disagree, and a later call with
    // enough materials hides the note again.
    const bool enough = CanAfford(eResource::Materials, materials);
    SetAffordableFigure(materialsText, materials, enough);
    SetNote(noMaterial, !enough);
}

void cPopupWindow::SetUpgradeWorkers(int32_t workers) {
    if (layout != kUpgrade)
        return;
    const bool enough = CanAfford(eResource::Workers, workers);
    SetAffordableFigure(workersText, workers, enough);
    SetNote(noWorker, !enough);
}
