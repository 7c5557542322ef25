// 1000 objects per frame drawn with the standard "default" effect on the offscreen context: per object the
// world matrix, the colour and the texture are set and one pass runs (the effect commits the transforms
// and sends what changed). The baseline sends the same uniforms by hand to a plain program made from the
// same GLSL, through the same device. The quads are a pixel each, so the frame time is the processor's
// (the ratio of the main thread's processor time follows in brackets). Prints the frame-time ratio.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/ratio_reporter.h"
#include "platform/gpu.h"
#include "source/directx/graphics.h"
#include "source/directx/shader/shader_effect.h"
#include "source/directx/texture.h"
#include "sources/win32/memory_stream.h"

namespace {

using namespace platform;

constexpr uint32_t kWidth = 1024, kHeight = 768, kObjects = 1000;

struct sVertex {
    float x, y, z;
    float u, v;
};

struct sScene {
    cGpuDevice* device = nullptr;
    cGpuBuffer* vertices = nullptr;
    cGpuLayout* layout = nullptr;
    std::unique_ptr<cTexture> texture;
    std::unique_ptr<cShaderEffect> effect;
    cGpuProgram* program = nullptr; // the baseline's
    std::vector<cMatrix> worlds;
    std::vector<std::array<float, 4>> colours;

    sScene() {
        std::string error;
        device = CreateOffscreenGpuDevice(kWidth, kHeight, &error);
        if (!device) {
            std::fprintf(stderr, "no offscreen device: %s\n", error.c_str());
            return;
        }
        cGraphics::s_device = device;
        std::ifstream file(ZT_SOURCE_DIR "/content/data/shaders/default.fx", std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        std::string source = text.str();
        cMemoryStream stream;
        stream.Write(source.data(), static_cast<uint32_t>(source.size()));
        effect.reset(cShaderEffect::Create(stream, "default"));
        if (!effect) {
            std::fprintf(stderr, "default.fx does not load\n");
            return;
        }
        const sEffectPass& pass = effect->GetFile().GetTechniques()[0].passes[0];
        program = device->CreateProgram(effect->GetFile().MakeVertexSource(pass),
                                        effect->GetFile().MakeFragmentSource(pass));

        // One 1 x 1 quad a object, in pixel units around the origin; each object's world places it. Tiny, so
        // that the software rasteriser's time does not hide the processor's.
        const sVertex quad[6] = {{0, 0, 0.5f, 0, 0}, {1, 0, 0.5f, 1, 0}, {1, 1, 0.5f, 1, 1},
                                 {1, 1, 0.5f, 1, 1}, {0, 1, 0.5f, 0, 1}, {0, 0, 0.5f, 0, 0}};
        vertices = device->CreateVertexBuffer(sizeof(quad), false);
        std::memcpy(vertices->Lock(0, 0), quad, sizeof(quad));
        vertices->Unlock();
        layout = device->CreateLayout(fvf::kXyz | fvf::Tex(1));
        device->SetLayout(layout);
        device->SetStreamSource(vertices, sizeof(sVertex));
        device->SetRenderState(kRsCullMode, kCullNone);
        device->SetRenderState(kRsAlphaBlendEnable, 1);
        device->SetRenderState(kRsSrcBlend, kBlendSrcAlpha);
        device->SetRenderState(kRsDestBlend, kBlendInvSrcAlpha);

        texture.reset(new cTexture(64, 64, PF_A8R8G8B8, eGpuPool::Managed, false));
        sLockedRect rect = texture->GetGpuTexture()->Lock();
        for (uint32_t i = 0; i < 64 * 64; ++i)
            static_cast<uint32_t*>(rect.bits)[i] = 0xFF000000u | (i * 40503u & 0xFFFFFF);
        texture->GetGpuTexture()->Unlock();

        cGraphics::s_view.SetIdentity();
        cGraphics::s_projection =
            cMatrix(2.0f / kWidth, 0, 0, 0, 0, -2.0f / kHeight, 0, 0, 0, 0, 1, 0, -1, 1, 0, 1);
        for (uint32_t i = 0; i < kObjects; ++i) {
            cMatrix world;
            world.Translation(cVector3d(static_cast<float>((i * 13) % (kWidth - 8)),
                                        static_cast<float>((i * 7) % (kHeight - 8)), 0));
            worlds.push_back(world);
            colours.push_back({1.0f, static_cast<float>(i % 7) / 7.0f, 0.5f, 1.0f});
        }
    }
};

sScene& Scene() {
    static sScene scene;
    return scene;
}

void BM_EffectPerObject(benchmark::State& state) {
    sScene& s = Scene();
    if (!s.effect) {
        state.SkipWithError("no offscreen device or effect");
        return;
    }
    cGpuDevice& d = *s.device;
    auto frame = [&] {
        d.Clear(kClearTarget | kClearDepth, 0xFF000000, 1.0f, 0);
        for (uint32_t i = 0; i < kObjects; ++i) {
            cGraphics::s_world = s.worlds[i];
            s.effect->SetColor(s.colours[i].data());
            s.effect->SetTexture(0, s.texture.get());
            while (s.effect->NextPass())
                d.DrawTriangles(0, 2);
        }
        glFinish();
    };
    frame(); // builds the program
    for (auto _ : state)
        frame();
}

void BM_UniformsByHand(benchmark::State& state) {
    sScene& s = Scene();
    if (!s.program) {
        state.SkipWithError("no offscreen device or program");
        return;
    }
    cGpuDevice& d = *s.device;
    cMatrix viewProjection = cGraphics::s_view * cGraphics::s_projection;
    sGpuMatrix offset = ToGpuMatrix(s.texture->GetTransform());
    auto frame = [&] {
        d.Clear(kClearTarget | kClearDepth, 0xFF000000, 1.0f, 0);
        d.SetProgram(s.program);
        d.SetProgramSampler("g_Texture0", 0);
        d.SetProgramMatrix("g_TextureOffset0", offset);
        for (uint32_t i = 0; i < kObjects; ++i) {
            d.SetTexture(0, s.texture->GetGpuTexture());
            d.SetProgramMatrix("g_mWorld", ToGpuMatrix(s.worlds[i]));
            d.SetProgramMatrix("g_mWorldViewProj", ToGpuMatrix(s.worlds[i] * viewProjection));
            d.SetProgramVectors("g_cColor", s.colours[i].data(), 1);
            d.DrawTriangles(0, 2);
        }
        d.SetProgram(nullptr);
        glFinish();
    };
    frame();
    for (auto _ : state)
        frame();
}

BENCHMARK(BM_EffectPerObject)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_UniformsByHand)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv) {
    return RunInterleaved(argc, argv, [](const cRatioReporter& reporter) {
        reporter.PrintRatio("BM_EffectPerObject", "BM_UniformsByHand",
                            "effect per object / uniforms by hand (goal <= 1.3)");
    });
}
