#include "game/game_object_types.h"

#include "source/directx/graphics.h"
#include "source/scene/object_factory.h"

const char kTouristMeterType[] = "touristmetr";
const char kMaterialPageType[] = "material_page";
const char kWorkerPageType[] = "worker_page";
const char kLevelButtonType[] = "level_button";
const char kBuildingPageType[] = "building_page";
const char kConstructionPageType[] = "construction_page";

namespace {

template <class T> cGameObject* CreateObject(const std::string& name, cGameObject* parent) {
    return new T(name, parent);
}

} // namespace

cIconSwitcher::cIconSwitcher(const std::string& name, cGameObject* parent) : cGeometryObject(name, parent) {
    properties.BindInt("logo", &logo);
}

void cIgnoreZ::Draw() {
    cGraphics* graphics = cGraphics::Instance();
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
