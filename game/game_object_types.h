#pragma once
// The game's own scene-object types, registered after the built-in ones: the six kinds of page and meter
// the game screens are made of, the profile picture switcher, and "ignore_z", a model drawn over whatever
// depth the scene has. The pages and meters are models here; what they show arrives with the game screens.

#include <string>

#include "source/scene/button_object.h"
#include "source/scene/geometry_object.h"

class cObjectFactory;

// Registers, in this order: "touristmetr", "building_page", "material_page", "worker_page",
// "construction_page", "level_button", "icon_switcher", "ignore_z". A name registered already keeps its
// first creator.
void RegisterGameObjectTypes(cObjectFactory& factory);

// A model-drawn object of the game screens that answers its own type name.
template <const char* kTypeName> class cGameModelObject : public cGeometryObject {
public:
    using cGeometryObject::cGeometryObject;
    std::string GetTypeName() const override { return kTypeName; }
};

extern const char kTouristMeterType[];
extern const char kMaterialPageType[];
extern const char kWorkerPageType[];
extern const char kLevelButtonType[];
extern const char kBuildingPageType[];
extern const char kConstructionPageType[];

using cTouristMeter = cGameModelObject<kTouristMeterType>;
using cMaterialPage = cGameModelObject<kMaterialPageType>;
using cWorkerPage = cGameModelObject<kWorkerPageType>;

// A location of the level map: a button that raises "on_mouse_down", "on_click" and "on_mouse_up" as the
// built-in button does. Its "passed" flag is kept for the map's looks.
class cLevelButton : public cButtonObject {
public:
    cLevelButton(const std::string& name, cGameObject* parent) : cButtonObject(name, parent) {
        properties.BindBool("passed", &passed);
    }
    std::string GetTypeName() const override { return kLevelButtonType; }

    bool passed = false;
};

// The building and construction pages: geometry objects whose own flag is set by their creator.
class cBuildingPage : public cGameModelObject<kBuildingPageType> {
public:
    cBuildingPage(const std::string& name, cGameObject* parent) : cGameModelObject(name, parent) {}
    bool pageFlag = true;
};

class cConstructionPage : public cGameModelObject<kConstructionPageType> {
public:
    cConstructionPage(const std::string& name, cGameObject* parent) : cGameModelObject(name, parent) {}
    bool pageFlag = true;
};

// The picture switcher of the profile screens: its integer property "logo" is the picture number.
class cIconSwitcher : public cGeometryObject {
public:
    cIconSwitcher(const std::string& name, cGameObject* parent);
    std::string GetTypeName() const override { return "icon_switcher"; }

    int logo = 0;
};

// "ignore_z": draws its own model with depth testing off and puts the depth state back afterwards; its
// children are drawn by the scene's pass as usual.
class cIgnoreZ : public cGeometryObject {
public:
    using cGeometryObject::cGeometryObject;
    std::string GetTypeName() const override { return "ignore_z"; }
    void Draw() override;
};
