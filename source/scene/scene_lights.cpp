#include "source/scene/scene_lights.h"

#include <algorithm>
#include <vector>

namespace {

struct sSceneLight {
    cLight* light;
    bool used;
};

// Function-local so it exists before any light object is made, whatever the order of start-up.
std::vector<sSceneLight>& Lights() {
    static std::vector<sSceneLight> lights;
    return lights;
}

} // namespace

void AddSceneLight(cLight* light) {
    if (light)
        Lights().push_back(sSceneLight{light, false});
}

void RemoveSceneLight(cLight* light) {
    std::vector<sSceneLight>& lights = Lights();
    lights.erase(std::remove_if(lights.begin(), lights.end(),
                                [light](const sSceneLight& entry) { return entry.light == light; }),
                 lights.end());
}

void ResetSceneLights() {
    for (sSceneLight& entry : Lights())
        entry.used = false;
}

void MarkSceneLightUsed(cLight* light) {
    for (sSceneLight& entry : Lights())
        if (entry.light == light)
            entry.used = true;
}

void ApplySceneLights() {
    for (sSceneLight& entry : Lights()) {
        if (entry.used)
            entry.light->Enable();
        else if (entry.light->GetSlot() >= 0)
            entry.light->Disable();
    }
}
