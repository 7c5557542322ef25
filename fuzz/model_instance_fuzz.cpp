// Model instances and their animators over any model file: whatever reads as a model must bind, play each
// of its animations (also with no length and after a reset), skin or morph its vertices, answer rays, copy
// and draw without reading or writing outside its arrays; the recording device checks the draws' ranges.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/gpu.h"
#include "platform/headless_gpu.h"
#include "platform/platform.h"
#include "source/directx/graphics.h"
#include "source/directx/graphics_resources.h"
#include "source/directx/model.h"
#include "source/directx/model_instance.h"
#include "source/directx/vertex_buffer.h"
#include "source/resource/resource_manager.h"
#include "sources/win32/memory_stream.h"

namespace {

// At most this many animations of a model are played: each plays in full.
constexpr size_t kMaxAnimations = 8;

std::vector<std::string> AnimationNames(const cModel& model) {
    std::vector<std::string> names;
    for (const auto& entry : model.skeletalAnimations)
        names.push_back(entry.first);
    for (const auto& entry : model.morph.animations)
        names.push_back(entry.first);
    for (const auto& entry : model.textureAnimation.animations)
        names.push_back(entry.first);
    if (names.size() > kMaxAnimations)
        names.resize(kMaxAnimations);
    return names;
}

void Animate(cModelInstance& instance, const std::vector<std::string>& names) {
    cAnimator* animator = instance.GetAnimator();
    if (!animator)
        return;
    for (const std::string& name : names) {
        sAnimationRequest request;
        request.name = name;
        request.fadeIn = 0.3f;
        request.fadeOut = 0.3f;
        animator->Play(0, request);
        for (float dt : {0.0f, 0.1f, 0.7f, 3.0f})
            animator->Update(dt);
        animator->SetTime(0.5f);
        animator->GetBoneMatrix(name);
        animator->Stop(0);
        animator->Update(1.0f);
        // No length: nothing may be divided by it.
        animator->SetAnimationSpeed(name, 0.0f);
        animator->Resume(0);
        animator->Play(0, request);
        animator->Update(0.25f);
        animator->Update(0.25f);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::SetBackendForTests(platform::eBackend::Headless);
    static platform::cGpuSystem* system = platform::CreateGpuSystem();
    fuzz::Check(system != nullptr, "the recording GPU exists");
    platform::sGpuPresent present;
    present.width = 64;
    present.height = 64;
    uint32_t code = 0;
    cGraphics::s_device = system->CreateDevice(present, code);
    fuzz::Check(cGraphics::s_device != nullptr, "the recording device is made");
    RegisterResourceType<cModelResource>("model", {"model"});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0xFFFFFFFFu)
        return 0;
    auto* stream = new cMemoryStream();
    fuzz::Fill(*stream, data, size);
    cResource* resource =
        cResourceManager::Instance()->CreateResource("model", "fuzzed", cResourceFile(cSharedPtr<cStream>(stream), ""));
    resource->Register();
    {
        cModelInstance instance;
        instance.SetModel(cResourceRef<cModelResource>("fuzzed"));
        if (const cModel* model = instance.GetModel()) {
            const std::vector<std::string> names = AnimationNames(*model);
            Animate(instance, names);
            // As after a device reset: the own vertices come back before they are animated again.
            if (cVertexBuffer* own = instance.GetOwnVertexBuffer()) {
                own->OnDeviceLost();
                own->OnDeviceReset();
                if (instance.GetAnimator())
                    instance.GetAnimator()->Update(0.0f);
            }
            cModelInstance copy(instance);
            Animate(copy, names);
            const cVector3d centre = (model->box.min + model->box.max) * 0.5f;
            for (const sRay& ray : {sRay{centre - cVector3d(0, 0, 5), cVector3d(0, 0, 1)},
                                    sRay{centre - cVector3d(5, 0, 0), cVector3d(1, 0, 0)},
                                    sRay{centre, cVector3d(0.6f, 0.8f, 0)}}) {
                instance.RayHit(ray);
                cVector3d point;
                copy.Pick(ray, point);
            }
            instance.Render(sColor());
            copy.Render(sColor());
        }
    }
    fuzz::Check(cGraphics::s_device->TakeMisuseReports().empty(), "the draws stay inside the buffers");
    platform::headless::ClearGpuRecords();
    while (resource->GetRefCount() > 0)
        resource->Release();
    resource->Unregister();
    delete resource;
    return 0;
}
