#include "source/scene/scene_lights.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

struct sSceneLight {
    cLight* light;
    bool used;
};

// The loading thread builds light objects (and may drop one it built) while the main thread walks the
// list every frame: every access holds the lock. It is the innermost lock: nothing is called under it but
// the lights' own device calls.
struct sSceneLightList {
    std::mutex lock;
    std::vector<sSceneLight> lights;
};

// Function-local so it exists before any light object is made, whatever the order of start-up.
sSceneLightList& List() {
    static sSceneLightList list;
    return list;
}

} // namespace

void AddSceneLight(cLight* light) {
    if (!light)
        return;
    sSceneLightList& list = List();
    std::lock_guard<std::mutex> hold(list.lock);
    list.lights.push_back(sSceneLight{light, false});
}

void RemoveSceneLight(cLight* light) {
    sSceneLightList& list = List();
    std::lock_guard<std::mutex> hold(list.lock);
    list.lights.erase(std::remove_if(list.lights.begin(), list.lights.end(),
                                     [light](const sSceneLight& entry) { return entry.light == light; }),
                      list.lights.end());
}

void ResetSceneLights() {
    sSceneLightList& list = List();
    std::lock_guard<std::mutex> hold(list.lock);
    for (sSceneLight& entry : list.lights)
        entry.used = false;
}

void MarkSceneLightUsed(cLight* light) {
    sSceneLightList& list = List();
    std::lock_guard<std::mutex> hold(list.lock);
    for (sSceneLight& entry : list.lights)
        if (entry.light == light)
            entry.used = true;
}

void ApplySceneLights() {
    sSceneLightList& list = List();
    // Held through the walk: a light removed meanwhile is destroyed right after its removal.
    std::lock_guard<std::mutex> hold(list.lock);
    for (sSceneLight& entry : list.lights) {
        if (entry.used)
            entry.light->Enable();
        else if (entry.light->GetSlot() >= 0)
            entry.light->Disable();
    }
}

size_t GetSceneLightCount() {
    sSceneLightList& list = List();
    std::lock_guard<std::mutex> hold(list.lock);
    return list.lights.size();
}

bool IsSceneLightUsed(const cLight* light) {
    sSceneLightList& list = List();
    std::lock_guard<std::mutex> hold(list.lock);
    for (const sSceneLight& entry : list.lights)
        if (entry.light == light)
            return entry.used;
    return false;
}
