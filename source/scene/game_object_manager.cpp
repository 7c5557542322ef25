#include "source/scene/game_object_manager.h"

#include <algorithm>
#include <cmath>

#include "platform/thread.h"
#include "source/directx/camera.h"
#include "source/particles/particle.h"
#include "source/directx/graphics.h"
#include "source/directx/light.h"
#include "source/directx/stencil_buffer.h"
#include "source/scene/button_object.h"
#include "source/scene/camera_object.h"
#include "source/scene/checkbox_object.h"
#include "source/scene/clear_z_object.h"
#include "source/scene/clip_rect_object.h"
#include "source/scene/editbox_object.h"
#include "source/scene/flash_object.h"
#include "source/scene/geometry_object.h"
#include "source/scene/menu_item_object.h"
#include "source/scene/particle_objects.h"
#include "source/scene/post_effect_object.h"
#include "source/scene/render_target_object.h"
#include "source/scene/scene_resource.h"
#include "source/scene/scene_light_object.h"
#include "source/scene/scene_lights.h"
#include "source/scene/slider_object.h"
#include "source/scene/sound_control_object.h"
#include "source/scene/text_object.h"
#include "source/scene/water2d_object.h"

bool cGameObjectManager::inputConsumed = false;
std::atomic<bool> cGameObjectManager::s_exists{false};

namespace {

// The geometry and text types' update is the base one: idle while their parts have nothing to step.
template <class T> cGameObject* CreateIdleType(const std::string& name, cGameObject* parent) {
    T* object = new T(name, parent);
    object->SetUpdateIdle(true);
    return object;
}

// Farther first; a z that is not a number counts as nearest, so the order stays a strict weak order.
float DepthKey(const cGameObject* object) {
    const float z = object->transform.world.m[3][2];
    return std::isnan(z) ? -INFINITY : z;
}

// The nearest shown window holding the object (the object itself when it is one), or null. Consecutive
// items mostly share a parent, so the last answer is kept for the next sibling.
struct sWindowFinder {
    const cGameObject* lastParent = nullptr;
    const cGameObject* lastWindow = nullptr;

    const cGameObject* Find(const cGameObject* object) {
        if (object->showOrder)
            return object;
        const cGameObject* parent = object->GetParent();
        if (parent != lastParent || !parent) {
            lastParent = parent;
            lastWindow = nullptr;
            for (const cGameObject* at = parent; at; at = at->GetParent())
                if (at->showOrder) {
                    lastWindow = at;
                    break;
                }
        }
        return lastWindow;
    }
};

// A window's place in the stack: the stamps of the windows holding it, outermost first, and its own last.
// Compared stamp by stamp, a window shown later is over one shown before it, and a window is over the
// window it hangs in (whose stamps are a beginning of its own).
struct sWindowLayer {
    static constexpr size_t kMaxNesting = 8;
    const cGameObject* window = nullptr;
    uint32_t stamps[kMaxNesting] = {};
    size_t count = 0;
    uint32_t rank = 0;

    void Read(const cGameObject* held) {
        window = held;
        uint32_t reversed[kMaxNesting];
        size_t n = 0;
        for (const cGameObject* at = held; at; at = at->GetParent())
            if (at->showOrder) {
                // Deeper nesting than this keeps only its innermost windows apart.
                if (n == kMaxNesting)
                    break;
                reversed[n++] = at->showOrder;
            }
        count = n;
        for (size_t i = 0; i < n; ++i)
            stamps[i] = reversed[n - 1 - i];
    }
    bool operator<(const sWindowLayer& other) const {
        return std::lexicographical_compare(stamps, stamps + count, other.stamps, other.stamps + other.count);
    }
};

} // namespace

cGameObjectManager::cGameObjectManager() : root("root", nullptr) {
    sceneThreadId = platform::GetCurrentThreadId();
    RegisterBuiltInTypes();
    RegisterSceneResourceTypes();
    drawList.reserve(kDrawListReserve);
    camera = new cCameraObject("camera", &root);
    // Particles update before the frame's draw makes a camera current: they face the scene camera then.
    SetBillboardFallbackCamera(&camera->camera);
    s_exists.store(true, std::memory_order_release);
}

cGameObjectManager::~cGameObjectManager() {
    s_exists.store(false, std::memory_order_release);
    if (GetBillboardFallbackCamera() == &camera->camera)
        SetBillboardFallbackCamera(nullptr);
    std::vector<sPostedCall> waiting;
    {
        cCriticalSectionLock lock(sceneLock);
        waiting.swap(postedAttaches);
    }
    for (sPostedCall& call : waiting)
        delete call.object;
    waiting.clear();
    tDrawList().swap(drawList);
    modalList.clear();
    inputModalKnown = false;
    // root (and with it the whole tree), the factory and the lock go with the members, in that order.
}

bool cGameObjectManager::IsSceneThread() const {
    return platform::GetCurrentThreadId() == sceneThreadId;
}

void cGameObjectManager::RegisterBuiltInTypes() {
    // The shader test of the post-effect types needs the graphics object.
    cGraphics::Instance();
    // In the order of the built-in table; each type not listed here registers itself in its place
    // when it is built ("geometry" after "object", and so on).
    factory.Register("object", &cGameObject::CreateHolder);
    factory.Register("geometry", &CreateIdleType<cGeometryObject>);
    factory.Register("camera", &cCameraObject::Create);
    factory.Register("button", &cButtonObject::Create);
    factory.Register("text", &CreateIdleType<cTextObject>);
    factory.Register("flash", &cFlashObject::Create);
    factory.Register("slider", &cSliderObject::Create);
    factory.Register("checkbox", &cCheckboxObject::Create);
    factory.Register("render_target", &cRenderTargetObject::Create);
    factory.Register("psystem", &cPSystemObject::Create);
    factory.Register("editbox", &cEditboxObject::Create);
    factory.Register("button_text", &cButtonTextObject::Create);
    factory.Register("menu_item", &cMenuItemObject::Create);
    factory.Register("emitter", &cEmitterObject::Create);
    factory.Register("clip_rect", &cClipRectObject::Create);
    factory.Register("sound_control", &cSoundControlObject::Create);
    factory.Register("clear_z", &cClearZObject::Create);
    if (cGraphics::s_shadersAvailable) {
        factory.Register("posteffect", &cPostEffectObject::Create);
        factory.Register("motionblur", &cMotionBlurObject::Create);
    }
    factory.Register("radio", &cRadioObject::Create);
    factory.Register("scene_light", &cSceneLightObject::Create);
    factory.Register("water2d", &cWater2dObject::Create);
}

void cGameObjectManager::ProcessInput() {
    cCriticalSectionLock lock(sceneLock);
    inputConsumed = false;
    inputModalKnown = false;
    root.ProcessInput(GetInputModal() != nullptr);
}

const cGameObject* cGameObjectManager::FindInputModal() const {
    for (auto it = modalList.rbegin(); it != modalList.rend(); ++it) {
        for (const cGameObject* object = *it; object; object = object->GetParent()) {
            if (object == &root)
                return *it;
            if (!object->properties.visible || !object->properties.enabled)
                break;
        }
    }
    return nullptr;
}

void cGameObjectManager::Update(float dt) {
    cCriticalSectionLock lock(sceneLock);
    if (!postedAttaches.empty()) {
        // Taken out whole: what the delegates post now waits for the next frame.
        std::vector<sPostedCall> calls;
        calls.swap(postedAttaches);
        for (sPostedCall& call : calls) {
            if (!call.object)
                continue;
            call.object->node->SetParent(call.parent, false);
            if (!call.delegate.IsNull())
                call.delegate->Invoke(call.object);
        }
    }
    root.Update(dt);
    root.UpdateTreeState(false, false);
}

void cGameObjectManager::Render() {
    cCriticalSectionLock lock(sceneLock);
    cGraphics* graphics = cGraphics::Instance();
    drawList.clear();
    lightingAtFrameStart = graphics->IsLighting();
    ResetSceneLights();
    DrawList(&root, drawList, nullptr);
    graphics->SetLighting(lightingAtFrameStart);
}

void cGameObjectManager::PostAttach(cGameObject* object, cGameObject* parent,
                                    const tObjectHandler& delegate) {
    cCriticalSectionLock lock(sceneLock);
    postedAttaches.push_back(sPostedCall{object, parent, delegate});
}

void cGameObjectManager::SetModal(cGameObject* object, bool on) {
    if (!Exists())
        return;
    cCriticalSectionLock lock(sceneLock);
    modalList.erase(std::remove(modalList.begin(), modalList.end(), object), modalList.end());
    if (on)
        modalList.push_back(object);
    inputModalKnown = false;
}

void cGameObjectManager::DrawList(cGameObject* rootObject, tDrawList& list, cCamera* camera) {
    if (!rootObject)
        return;
    const size_t first = list.size();
    rootObject->CollectDrawItems(list, camera);
    ApplySceneLights();

    // Key, then depth, then collection (tree) order: items equal in both keys keep their tree order, so
    // flat interface items at one depth never trade places between frames. A stable sort gives that order
    // without comparing it, and a level's list, which comes mostly in runs already in order, sorts in a
    // third of the time a quicksort took over a tiled level's 3,500 items. The scratch is reused; a render
    // target drawing its own list inside Draw finds the outer items already copied back.
    //
    // Between the key and the depth comes the window stack: what no window holds first, then the windows
    // from the first shown to the last, so that a box opened over another is drawn over it whatever depth
    // each scene puts its window at.
    //
    // The key and the depth are read once, beside the item: the comparisons then touch no object, which with
    // a big level's thousands of items scattered over the heap cost a miss each, several times an item.
    struct sKeyed {
        sDrawItem item;
        uint32_t layer;
        int sortKey;
        float depth;
    };
    thread_local std::vector<sKeyed> keyed;
    thread_local std::vector<sWindowLayer> layers;
    thread_local std::vector<uint32_t> rankOf;
    keyed.clear();
    keyed.reserve(list.size() - first);
    layers.clear();
    sWindowFinder finder;
    const cGameObject* lastWindow = nullptr;
    uint32_t lastLayer = 0;
    // The items' objects lie scattered over the heap: each is asked for a few items before its turn.
    constexpr size_t kDrawAhead = 8;
    for (size_t i = first; i < list.size(); ++i) {
        if (i + kDrawAhead < list.size())
            list[i + kDrawAhead].object->PrefetchForDraw();
        const cGameObject* window = finder.Find(list[i].object);
        if (window != lastWindow) {
            lastWindow = window;
            lastLayer = 0;
            if (window) {
                size_t at = 0;
                while (at < layers.size() && layers[at].window != window)
                    ++at;
                if (at == layers.size()) {
                    layers.emplace_back();
                    layers.back().Read(window);
                }
                lastLayer = static_cast<uint32_t>(at + 1);
            }
        }
        const cGameObject* object = list[i].object;
        keyed.push_back(sKeyed{list[i], lastLayer, object->sortKey, DepthKey(object)});
    }
    if (!layers.empty()) {
        for (size_t i = 0; i < layers.size(); ++i)
            layers[i].rank = static_cast<uint32_t>(i + 1);
        std::sort(layers.begin(), layers.end());
        rankOf.assign(layers.size() + 1, 0);
        for (size_t i = 0; i < layers.size(); ++i)
            rankOf[layers[i].rank] = static_cast<uint32_t>(i + 1);
        for (sKeyed& k : keyed)
            k.layer = rankOf[k.layer];
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const sKeyed& a, const sKeyed& b) {
        if (a.sortKey != b.sortKey)
            return a.sortKey < b.sortKey;
        if (a.layer != b.layer)
            return a.layer < b.layer;
        return a.depth > b.depth;
    });
    for (size_t i = 0; i < keyed.size(); ++i)
        list[first + i] = keyed[i].item;

    cGraphics* graphics = cGraphics::Instance();
    cCamera* current = nullptr;
    bool lighting = graphics->IsLighting();
    // Each window starts on a clear depth buffer: what the windows below wrote there, their transparent
    // pixels included, must not hide it.
    sWindowFinder drawFinder;
    const cGameObject* drawnWindow = nullptr;
    for (size_t i = first; i < list.size(); ++i) {
        // The object far ahead, and the visual of one nearer, whose object's line has come by now.
        if (i + kDrawAhead < list.size())
            list[i + kDrawAhead].object->PrefetchForDraw();
        if (i + kDrawAhead / 2 < list.size())
            if (const cObjectVisual* visual = list[i + kDrawAhead / 2].object->visual)
                for (size_t line = 0; line < 4; ++line)
                    __builtin_prefetch(reinterpret_cast<const char*>(visual) + line * 64);
        // Two places on, that visual's line has come: what its last draw read beyond it is asked for.
        if (i + kDrawAhead / 4 < list.size())
            if (const cObjectVisual* visual = list[i + kDrawAhead / 4].object->visual)
                for (const void* line : visual->drawLines)
                    if (line)
                        __builtin_prefetch(line);
        const sDrawItem item = list[i];
        const cGameObject* window = drawFinder.Find(item.object);
        if (window != drawnWindow) {
            if (i != first)
                cStencilBuffer::Clear();
            drawnWindow = window;
        }
        if (item.camera && item.camera != current) {
            item.camera->Apply();
            current = item.camera;
        }
        // The receiver flag is compared, not what is switched on: without an enabled light a receiver
        // is drawn unlit, and each receiver after that switches lighting off again, which also puts the
        // first texture stage back to its unlit arguments.
        if (lightingAtFrameStart && item.object->lightReceiver != lighting) {
            lighting = item.object->lightReceiver && cLight::s_enabledCount > 0;
            graphics->SetLighting(lighting);
        }
        item.object->Draw();
    }
}
