/*
 * Fills the build buttons' popups from a building type's record. The base constructor loads the
 * scene, looks the type up and writes the two needs once; each Place then positions the popup
 * through cHintPopup and compares the needs with the current resources. The detail classes add a
 * block outside the popup, and each class has its own static slot naming the popup that owns the
 * block now. Place claims the slot and fills the block, while Hide and the destructor give the
 * slot up only if they still hold it.
 */
#include "source/windows/info_panel.h"

#include "game/building_manager.h"
#include "game/game_state.h"
#include "game/profit_building.h"
#include "source/log.h"
#include "source/matrix.h"
#include "source/scene/scene_resource.h"
#include "source/string_utils.h"

namespace {

const char kButtonPopupScene[] = "button_popup";

// A need against what there is: the note shows and the figure turns "31" when it is not met.
void ShowNeed(cGameObject* note, cGameObject* figure, eResource resource, int32_t need) {
    // Either object may be null when the scene lacks it; the other is still updated.
    const bool missing = !CanAfford(resource, need);
    if (note)
        note->SetVisible(missing);
    if (figure)
        figure->properties.SetProperty("font_id", missing ? "31" : "29");
}

} // namespace

// ---- cInfoPanelBase ----

cInfoPanelBase::cInfoPanelBase(const std::string& typeName, const std::string& sceneName, cGameObject* parent)
    : cHintPopup(typeName, parent, false) {
    cResourceRef<cSceneResource> scene(sceneName);
    if (!scene || !scene->GetRoot() || !CreateChildren(scene->GetRoot())) {
        ZT_LOG(1, "Info popup scene \"%s\" not found: the popup of \"%s\" stays empty", sceneName.c_str(),
               typeName.c_str());
        // Without children this ends in ReadBounds taking the point extent. Called from a
        // constructor, it does not reach an override in a class derived from this one.
        OnCreate();
    }
    type = cBuildingManager::Instance()->FindType(typeName);
    if (!type)
        ZT_LOG(1, "Build button \"%s\" names no building type: it shows no info popup", typeName.c_str());
    // cHintPopup::Place keeps the popup's world z, so the depth set here lasts through every
    // placing.
    transform.SetLocal(cMatrix().Translation(cVector3d(0.0f, 0.0f, -1000.0f)));
    if (type) {
        workersNeed = type->workers;
        materialsNeed = type->materials;
    }
    // Without "back" the four pointers stay null, and the later steps skip them.
    if (cGameObject* back = node->FindChild("back")) {
        if (cGameObject* title = back->node->FindChild("name"))
            title->properties.SetProperty("text_id", typeName);
        materialsText = back->node->FindChild("m");
        workersText = back->node->FindChild("w");
        if (materialsText)
            materialsText->properties.SetProperty("text", IntToString(materialsNeed));
        if (workersText)
            workersText->properties.SetProperty("text", IntToString(workersNeed));
        noWorker = back->node->FindChild("no_worker");
        noMaterial = back->node->FindChild("no_material");
    }
    alignment = kAlignMaxY;
    // Above the target and level with it in x, then 56 further up. With the target at y 100,
    // anchor max y 20 and popup max y 40, the popup lands at 100 + 60 + 56 = 216 unless it is
    // flipped or clamped.
    extraOffset = cVector3d(0.0f, 56.0f, 0.0f);
}

cInfoPanelBase::~cInfoPanelBase() = default;

void cInfoPanelBase::Place(cGameObject* target) {
    if (!type)
        return;
    cHintPopup::Place(target);
    // Judged only at this moment: a popup that stays open does not follow later changes in the
    // resources.
    ShowNeed(noWorker, workersText, eResource::Workers, workersNeed);
    ShowNeed(noMaterial, materialsText, eResource::Materials, materialsNeed);
}

// ---- cDetailInfoPanel ----

cDetailInfoPanel::cDetailInfoPanel(const std::string& typeName, cGameObject* detail, cGameObject* parent,
                                   cDetailInfoPanel** shownOfClass)
    : cInfoPanelBase(typeName, kButtonPopupScene, parent), detail(detail), m_shown(shownOfClass) {
    if (detail)
        detail->SetVisible(false);
}

// Empties the class's slot so that it does not keep a pointer to a deleted popup. The detail block
// is left as it is.
cDetailInfoPanel::~cDetailInfoPanel() {
    if (*m_shown == this)
        *m_shown = nullptr;
}

void cDetailInfoPanel::Place(cGameObject* target) {
    if (!type)
        return;
    cInfoPanelBase::Place(target);
    *m_shown = this;
    if (!detail)
        return;
    // FillDetail reads the type without a check of its own and relies on the return above.
    FillDetail();
    detail->SetVisible(true);
}

// If popup A is up and B of the same class is placed, the slot names B. A's later Hide then closes
// only A's window and leaves the block with B's figures.
void cDetailInfoPanel::Hide() {
    cGameWindow::Hide();
    if (*m_shown != this)
        return;
    *m_shown = nullptr;
    if (detail)
        detail->SetVisible(false);
}

void cDetailInfoPanel::SetDetailText(const char* child, const char* property, const std::string& value) {
    if (cGameObject* text = detail ? detail->node->FindChild(child) : nullptr)
        text->properties.SetProperty(property, value);
}

// ---- the detail kinds ----

cDetailInfoPanel* cHotelInfoPanel::s_shown = nullptr;
cDetailInfoPanel* cIncomeInfoPanel::s_shown = nullptr;
cDetailInfoPanel* cRatingInfoPanel::s_shown = nullptr;
cDetailInfoPanel* cInfoPanel::s_shown = nullptr;

cHotelInfoPanel::cHotelInfoPanel(const std::string& typeName, cGameObject* detail, cGameObject* parent)
    : cDetailInfoPanel(typeName, detail, parent, &s_shown) {}

int32_t cHotelInfoPanel::Places() const {
    return type ? type->GetInt("max_people", 0) : 0;
}

// One 64-bit factor makes the whole product 64-bit. 50 places at 120 give 6000; 100000 at 50000
// give 5000000000, which is past the 32-bit limit and is held to 2147483647.
int32_t cHotelInfoPanel::FullIncome() const {
    if (!type)
        return 0;
    return HoldToInt32(int64_t{Places()} * type->GetInt("income_0", 0));
}

void cHotelInfoPanel::FillDetail() {
    SetDetailText("name", "text_id", type->name);
    SetDetailText("income", "text", IntToString(FullIncome()));
    SetDetailText("tourist", "text", IntToString(Places()));
}

cIncomeInfoPanel::cIncomeInfoPanel(const std::string& typeName, cGameObject* detail, cGameObject* parent)
    : cDetailInfoPanel(typeName, detail, parent, &s_shown) {}

void cIncomeInfoPanel::FillDetail() {
    SetDetailText("name", "text_id", type->name);
    SetDetailText("income", "text", IntToString(type->income));
}

cRatingInfoPanel::cRatingInfoPanel(const std::string& typeName, cGameObject* detail, cGameObject* parent)
    : cDetailInfoPanel(typeName, detail, parent, &s_shown) {
    // Without a type the member keeps its initial 1, the same value a type without "people" gets.
    if (type)
        people = type->GetInt("people", 1);
}

void cRatingInfoPanel::FillDetail() {
    SetDetailText("name", "text_id", type->name);
    SetDetailText("bag", "text", IntToString(people));
}

cInfoPanel::cInfoPanel(const std::string& typeName, cGameObject* detail, cGameObject* parent)
    : cDetailInfoPanel(typeName, detail, parent, &s_shown) {}

// The description's text id is built from the type's name: a type named "shop" asks for
// "shop_desc".
void cInfoPanel::FillDetail() {
    SetDetailText("name01", "text_id", type->name);
    SetDetailText("desc", "text_id", type->name + "_desc");
}
