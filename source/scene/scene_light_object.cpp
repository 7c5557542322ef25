/*
 * Ties one cLight to the lifetime of the object and lends its pointer to the shared scene-light
 * list. Collecting the object for drawing copies its world matrix into the light and marks it
 * used.
 */
#include "source/scene/scene_light_object.h"

#include "source/log.h"
#include "source/scene/object_desc.h"
#include "source/scene/scene_lights.h"

cSceneLightObject::cSceneLightObject(const std::string& name, cGameObject* parent)
    : cGameObject(name, parent), light(new cLight()) {
    light->SetType(0);
    cMatrix placement;
    // The middle of the 1024 x 768 screen, set back along z. It holds until the first collection
    // overwrites it with the world matrix.
    placement.SetTranslation(cVector3d(512.0f, 384.0f, -600.0f));
    // The third row is the direction: (0, 0, 1) in the identity.
    light->SetTransform(placement);
    light->SetDiffuse(sColor(1, 1, 1, 0));
    light->SetAmbient(sColor(0.1f, 0.1f, 0.1f, 0));
    light->SetSpecular(sColor(1, 1, 1, 0));
    AddSceneLight(light);
    const cDelegateHolder<std::string&> none;
    properties.BindAccessor("diffuse", none, MemberDelegate(this, &cSceneLightObject::SetDiffuseText));
}

cSceneLightObject::~cSceneLightObject() {
    // The list holds a bare pointer that ApplySceneLights follows under its lock, so the entry
    // must go before the light is deleted.
    RemoveSceneLight(light);
    delete light;
    light = nullptr;
}

void cSceneLightObject::SetDiffuseText(std::string& text) {
    float rgb[3];
    if (ParseFloats(text, rgb, 3) != 3) {
        ZT_LOG(2, "Scene light %s: diffuse \"%s\" is not three numbers", name.c_str(), text.c_str());
        return;
    }
    light->SetDiffuse(sColor(rgb[0], rgb[1], rgb[2], 1));
}

void cSceneLightObject::CollectDrawItems(tDrawList& list, cCamera*& camera) {
    light->SetTransform(transform.world);
    MarkSceneLightUsed(light);
    CollectSubtree(list, camera);
}
