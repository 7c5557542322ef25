/*
 * Gives the object factories the creators of the game's own object types, and holds the behaviour
 * of three small ones: a picture switcher, a level button and an object drawn without the depth
 * test. The registration functions tie type names to creators, so they have to run before a
 * factory is asked for one of those names. The switcher's clicks and its "logo" property all end
 * in one selection step, while the button turns its state into a texture offset.
 */
#include "game/game_object_types.h"

#include "game/building_manager.h"
#include "game/income_building.h"
#include "game/level_script.h"
#include "game/repairable_building.h"
#include "source/directx/graphics.h"
#include "source/scene/object_factory.h"
#include "source/scene/object_visual.h"

const char kTouristMeterType[] = "touristmetr";
const char kMaterialPageType[] = "material_page";
const char kWorkerPageType[] = "worker_page";
const char kLevelButtonType[] = "level_button";
const char kBuildingPageType[] = "building_page";
const char kConstructionPageType[] = "construction_page";

namespace {

// One template yields a plain function per type, all with the same signature, so that the factory
// can keep their addresses.
template <class T> cGameObject* CreateObject(const std::string& name, cGameObject* parent) {
    return new T(name, parent);
}

} // namespace

cIconSwitcher::cIconSwitcher(const std::string& name, cGameObject* parent) : cGeometryObject(name, parent) {
    properties.BindIntAccessor("logo", MemberDelegate(this, &cIconSwitcher::GetLogo),
                               MemberDelegate(this, &cIconSwitcher::SetLogo));
}

void cIconSwitcher::OnCreate() {
    cGeometryObject::OnCreate();
    logos.clear();
    // The numbering starts at 1 but the list at 0: "logo_1" is shown for the value 0 of "logo".
    node->FindNumberedChildren(logos, "logo_", 1);
    if (cGameObject* prev = node->FindChild("prev"))
        prev->SetEventHandler("on_click", MemberDelegate(this, &cIconSwitcher::Prev));
    if (cGameObject* next = node->FindChild("next"))
        next->SetEventHandler("on_click", MemberDelegate(this, &cIconSwitcher::Next));
    // The scene may have written "logo" before the logos existed: show exactly that one now.
    if (current < 0)
        current = 0;
    ShowCurrent();
}

// The early return skips the redraw for an unchanged index, which is why OnCreate calls
// ShowCurrent itself. An index that has no logo hides them all.
void cIconSwitcher::Select(int index) {
    if (index == current)
        return;
    current = index;
    ShowCurrent();
}

void cIconSwitcher::ShowCurrent() {
    for (size_t i = 0; i < logos.size(); ++i)
        logos[i]->properties.visible = static_cast<int>(i) == current;
}

// Steps back with wrap-around: with 3 logos, 0 gives -1, which becomes 2.
void cIconSwitcher::Prev(cGameObject*) {
    const int index = current - 1;
    Select(index < 0 ? static_cast<int>(logos.size()) - 1 : index);
}

void cIconSwitcher::Next(cGameObject*) {
    // Without logos the remainder below would divide by zero.
    if (logos.empty())
        return;
    Select((current + 1) % static_cast<int>(logos.size()));
}

void cIconSwitcher::GetLogo(int& value) {
    value = current;
}

void cIconSwitcher::SetLogo(int& value) {
    Select(value);
}

cLevelButton::cLevelButton(const std::string& name, cGameObject* parent) : cButtonObject(name, parent) {
    // The getter is an empty delegate; only writing is bound, and a write refreshes the look at
    // once.
    properties.BindBoolAccessor("passed", cDelegateHolder<bool&>(),
                                MemberDelegate(this, &cLevelButton::SetPassed));
}

void cLevelButton::SetPassed(bool& value) {
    passed = value;
    RefreshLook();
}

// Picks a cell of a texture with four columns (0.25 apart) and two rows (0.5 apart). Disabled wins
// over pressed, and pressed over hover; a disabled button looks the same whether passed or not. A
// passed button under the pointer gets (0.25, 0.5).
void cLevelButton::RefreshLook() {
    float u = passed ? 0.75f : 0.0f;
    float v = 0.0f;
    if (!properties.enabled) {
        u = 0.0f;
        v = 0.5f;
    } else if (pressed) {
        u = 0.5f;
        v = passed ? 0.5f : 0.0f;
    } else if (hover) {
        u = 0.25f;
        v = passed ? 0.5f : 0.0f;
    }
    if (visual)
        visual->SetTextureOffset(u, v);
}

cGameObject* cLevelButton::ClickArea() const {
    return node->FindChild("area");
}

// The optional child "area" widens the clickable region beyond the button's own shape.
bool cLevelButton::IsPointerOver() {
    if (cButtonObject::IsPointerOver())
        return true;
    cGameObject* area = ClickArea();
    return area && area->HitTestVisual(area->GetLocalPickRay());
}

void cIgnoreZ::Draw() {
    cGraphics* graphics = cGraphics::Instance();
    // The earlier depth state is put back rather than simply switched on, so drawing inside a
    // parent that already turned it off stays correct.
    const bool depth = graphics->IsDepthOn();
    graphics->SetDepthEnabled(false);
    cGameObject::Draw();
    graphics->SetDepthEnabled(depth);
}

void RegisterGameObjectTypes(cObjectFactory& factory) {
    factory.Register("touristmetr", &CreateObject<cTouristMeter>);
    factory.Register("building_page", &CreateObject<cBuildingPage>);
    factory.Register("material_page", &CreateObject<cMaterialPage>);
    factory.Register("worker_page", &CreateObject<cWorkerPage>);
    factory.Register("construction_page", &CreateObject<cConstructionPage>);
    factory.Register("level_button", &CreateObject<cLevelButton>);
    factory.Register("icon_switcher", &CreateObject<cIconSwitcher>);
    factory.Register("ignore_z", &CreateObject<cIgnoreZ>);
}

// ---- Earning buildings ----

namespace {

cMapObject* CreateIncomeBuilding(const std::string& typeName, cGameObject* level) {
    return new cIncomeBuilding(typeName, level);
}

} // namespace

// All six names share one creator, which passes the type name on so that the buildings can differ
// by it.
void RegisterEarningBuildings(cBuildingFactory& factory) {
    for (const char* name : {"income_button_0", "income_button_1", "income_button_2", "income_button_3",
                             "income_button_4", "income_button_5"})
        factory.Register(name, &CreateIncomeBuilding);
}
