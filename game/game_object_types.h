#pragma once
// The game's own scene-object types, registered after the built-in ones: the six kinds of page and meter
// the game screens are made of, the profile picture switcher, and "ignore_z", a model drawn over whatever
// depth the scene has. The material and worker pages and the tourist meter have their own files.

#include <string>
#include <vector>

#include "source/scene/button_object.h"
#include "source/scene/geometry_object.h"
#include "source/windows/material_page.h"
#include "source/windows/tourist_meter.h"
#include "source/windows/worker_page.h"
#include "source/windows/building_page.h"

class cBuildingFactory;
class cObjectFactory;

// Registers, in this order: "touristmetr", "building_page", "material_page", "worker_page",
// "construction_page", "level_button", "icon_switcher", "ignore_z". A name registered already keeps its
// first creator.
void RegisterGameObjectTypes(cObjectFactory& factory);

// A model-drawn object of the game screens that answers its own type name.
template <const char* kTypeName, class tBase = cGeometryObject> class cGameModelObject : public tBase {
public:
    using tBase::tBase;
    std::string GetTypeName() const override { return kTypeName; }
};

extern const char kTouristMeterType[];
extern const char kMaterialPageType[];
extern const char kWorkerPageType[];
extern const char kLevelButtonType[];
extern const char kBuildingPageType[];
extern const char kConstructionPageType[];

// "level_button", a location of the level map: a button that raises "on_mouse_down", "on_click" and
// "on_mouse_up" as the built-in button does, whose atlas also shows whether the location was passed
// (the write-only property "passed").
class cLevelButton : public cButtonObject {
public:
    cLevelButton(const std::string& name, cGameObject* parent);
    std::string GetTypeName() const override { return kLevelButtonType; }
    // The atlas cell of the first state that holds: disabled, pressed, hovered, normal.
    void RefreshLook() override;
    // The pin's own box, or the picture of its child "area" (where there is one) wherever it is: the island
    // the pin stands on, which the player clicks rather than the small pin.
    bool IsPointerOver() override;
    // The child "area", null when the location has none.
    cGameObject* ClickArea() const;

    bool passed = false;

private:
    void SetPassed(bool& value);
};

// "icon_switcher": shows one of its children "logo_1", "logo_2", ... at a time; its children "prev" and
// "next" step through them. The property "logo" is the shown position from 0.
class cIconSwitcher : public cGeometryObject {
public:
    cIconSwitcher(const std::string& name, cGameObject* parent);
    std::string GetTypeName() const override { return "icon_switcher"; }
    // Finds the logos and buttons, then shows exactly the selected logo (the first when none was chosen).
    void OnCreate() override;

    void Select(int index);
    void Prev(cGameObject* sender = nullptr);
    void Next(cGameObject* sender = nullptr);

    std::vector<cGameObject*> logos;
    int current = -1;

private:
    void ShowCurrent();
    void GetLogo(int& value);
    void SetLogo(int& value);
};

// "ignore_z": draws its own model with depth testing off and puts the depth state back afterwards; its
// children are drawn by the scene's pass as usual.
class cIgnoreZ : public cGeometryObject {
public:
    using cGeometryObject::cGeometryObject;
    std::string GetTypeName() const override { return "ignore_z"; }
    void Draw() override;
};

// ---- Earning buildings ----
// Registers the income buildings "income_button_0".."income_button_5" with the building catalogue's
// factory; ground plots ("ground_...") are made by the catalogue itself.
void RegisterEarningBuildings(cBuildingFactory& factory);
