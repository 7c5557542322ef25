// 10000 textured quads per frame through the engine's GPU device and through a minimal direct OpenGL loop:
// once as one batch (vertices uploaded every frame) and once as one draw call per quad. Each side runs in a
// process of its own (the same program, started again), so neither pays for the other's heap or context
// state; both hold the allocator's trimming fixed and warm up before they are timed. The sides take turns,
// three runs each, first one then the other going first, so that a busy moment of the machine weighs on
// both; the medians of the steady frames are compared.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench/ratio_reporter.h"
#include "platform/gpu.h"

namespace {

using namespace platform;

// Four vertices a quad make 40000, which the 16-bit indices can still address; beyond 16384 quads
// the index values would wrap.
constexpr uint32_t kWidth = 1024, kHeight = 768, kQuads = 10000;

// 24 bytes without padding: position at 0, colour at 12, uv at 16. The direct side's vertex array
// repeats these offsets by number, so a change here must be made there as well.
struct sVertex {
    float x, y, z;
    uint32_t color;
    float u, v;
};

// The geometry both sides draw, kept in system memory. When the device cannot be made the
// constructor stops early, leaving device null and the vectors empty, so each benchmark tests
// device before it touches anything else.
struct sScene {
    cGpuDevice* device = nullptr;
    std::vector<sVertex> vertices;
    std::vector<uint16_t> indices;
    sGpuMatrix projection;

    sScene() {
        std::string error;
        device = CreateOffscreenGpuDevice(kWidth, kHeight, &error);
        if (!device) {
            std::fprintf(stderr, "no offscreen device: %s\n", error.c_str());
            return;
        }
        for (uint32_t q = 0; q < kQuads; ++q) {
            // The modulo leaves 8 pixels free, so a whole quad stays inside the target. Quad 100
            // lands at x = 1300 % 1016 = 284 and y = 700 % 760 = 700.
            float x = static_cast<float>((q * 13) % (kWidth - 8)),
                  y = static_cast<float>((q * 7) % (kHeight - 8));
            uint32_t color = 0xFF000000u | (q * 2654435761u & 0xFFFFFF);
            vertices.push_back({x, y, 0.5f, color, 0, 0});
            vertices.push_back({x + 8, y, 0.5f, color, 1, 0});
            vertices.push_back({x + 8, y + 8, 0.5f, color, 1, 1});
            vertices.push_back({x, y + 8, 0.5f, color, 0, 1});
            const uint16_t base = static_cast<uint16_t>(4 * q);
            // Two triangles sharing the diagonal from corner 0 to corner 2. Quad 0 gives 0 1 2 2 3
            // 0, and the per-quad benchmarks reuse just those six with a base vertex.
            const uint16_t quad[6] = {base,
                                      static_cast<uint16_t>(base + 1),
                                      static_cast<uint16_t>(base + 2),
                                      static_cast<uint16_t>(base + 2),
                                      static_cast<uint16_t>(base + 3),
                                      base};
            indices.insert(indices.end(), quad, quad + 6);
        }
        // Maps pixels to clip space with y pointing down: x = 512 gives 512 * 2 / 1024 - 1 = 0,
        // and y = 768 gives -2 + 1 = -1. The translation sits in the last four floats.
        const float m[16] = {2.0f / kWidth, 0, 0, 0, 0, -2.0f / kHeight, 0, 0, 0, 0, 1, 0, -1, 1, 0, 1};
        std::memcpy(projection.m, m, sizeof(m));
    }
};

// Built on the first call and shared by everything in the process. The direct objects also come
// through here first, because their GL calls need the context that the device brings.
sScene& Scene() {
    static sScene scene;
    return scene;
}

// Opaque texels from a fixed formula, so both sides sample the same 64 x 64 image.
std::vector<uint32_t> Texels() {
    std::vector<uint32_t> texels(64 * 64);
    for (uint32_t i = 0; i < texels.size(); ++i)
        texels[i] = 0xFF000000u | (i * 40503u & 0xFFFFFF);
    return texels;
}

// ---- Through the engine's device ----

struct sEngineObjects {
    cGpuLayout* layout = nullptr;
    cGpuBuffer* vertices = nullptr;
    cGpuBuffer* indices = nullptr;
    cGpuTexture* texture = nullptr;

    // Uploads the geometry and sets all the state once. The frames of both engine benchmarks set
    // no state themselves and rely on what is left bound here.
    explicit sEngineObjects(cGpuDevice& d) {
        sScene& s = Scene();
        layout = d.CreateLayout(fvf::kXyz | fvf::kDiffuse | fvf::Tex(1));
        vertices = d.CreateVertexBuffer(static_cast<uint32_t>(s.vertices.size() * sizeof(sVertex)), true);
        // Sized in indices, unlike the vertex buffer above, which is sized in bytes; the copy
        // below therefore multiplies by 2.
        indices = d.CreateIndexBuffer(static_cast<uint32_t>(s.indices.size()));
        std::memcpy(indices->Lock(0, 0), s.indices.data(), s.indices.size() * 2);
        indices->Unlock();
        std::memcpy(vertices->Lock(0, 0), s.vertices.data(), s.vertices.size() * sizeof(sVertex));
        vertices->Unlock();
        texture = d.CreateTexture(64, 64, eGpuFormat::A8R8G8B8, eGpuPool::Managed, false);
        std::vector<uint32_t> texels = Texels();
        sLockedRect rect = texture->Lock();
        // One copy for the whole image, which holds as long as the locked rows follow each other
        // at 64 * 4 = 256 bytes.
        std::memcpy(rect.bits, texels.data(), texels.size() * 4);
        texture->Unlock();
        d.SetRenderState(kRsLighting, 0);
        d.SetRenderState(kRsCullMode, kCullNone);
        // Blending and culling match what the direct side's Bind sets. If one side changes, the
        // other must follow, or the ratio compares different work.
        d.SetRenderState(kRsAlphaBlendEnable, 1);
        d.SetRenderState(kRsSrcBlend, kBlendSrcAlpha);
        d.SetRenderState(kRsDestBlend, kBlendInvSrcAlpha);
        d.SetStageState(0, kTsColorArg2, kArgDiffuse);
        d.SetSamplerState(0, kSsMinFilter, kFilterLinear);
        d.SetSamplerState(0, kSsMagFilter, kFilterLinear);
        d.SetTransform(kTransformProjection, s.projection);
        d.SetLayout(layout);
        d.SetStreamSource(vertices, sizeof(sVertex));
        d.SetIndices(indices);
        d.SetTexture(0, texture);
    }
};

// Dereferences the scene's device, so callers first make sure that it is not null.
sEngineObjects& Engine() {
    static sEngineObjects objects(*Scene().device);
    return objects;
}

void BM_EngineBatch(benchmark::State& state) {
    if (!Scene().device) {
        state.SkipWithError("no offscreen device");
        return;
    }
    cGpuDevice& d = *Scene().device;
    sEngineObjects& e = Engine();
    const std::vector<sVertex>& vertices = Scene().vertices;
    // The first draw builds the rasteriser's code for the state: not part of a frame's cost.
    d.DrawIndexedTriangles(0, 0, kQuads * 4, 0, kQuads * 2);
    // Waits for the warming draw to end; otherwise its remaining work would be counted in the
    // first timed frame.
    glFinish();
    for (auto _ : state) {
        d.Clear(kClearTarget | kClearDepth, 0xFF000000, 1.0f, 0);
        // The upload is part of the measured frame: 40000 vertices of 24 bytes, 960000 bytes, the
        // same amount that the direct batch sends.
        std::memcpy(e.vertices->Lock(0, 0), vertices.data(), vertices.size() * sizeof(sVertex));
        e.vertices->Unlock();
        d.DrawIndexedTriangles(0, 0, kQuads * 4, 0, kQuads * 2);
        // Without the wait the loop would time little more than the queueing of commands, and the
        // work would pile up across iterations.
        glFinish();
    }
}

void BM_EnginePerQuad(benchmark::State& state) {
    if (!Scene().device) {
        state.SkipWithError("no offscreen device");
        return;
    }
    cGpuDevice& d = *Scene().device;
    // Called for its effect: the first call creates the objects and binds the state that the draws
    // below need.
    Engine();
    for (auto _ : state) {
        d.Clear(kClearTarget | kClearDepth, 0xFF000000, 1.0f, 0);
        // Quad q is drawn with quad 0's indices and 4 * q as the base vertex, so q = 2 reads
        // vertices 8 to 11. The vertices stay as uploaded earlier, which leaves the draw calls as
        // the main cost.
        for (uint32_t q = 0; q < kQuads; ++q)
            d.DrawIndexedTriangles(static_cast<int32_t>(4 * q), 0, 4, 0, 2);
        glFinish();
    }
}

// ---- A minimal direct loop on the same context ----

const char* const kVertex = R"(#version 450 core
layout(location = 0) in vec3 position;
layout(location = 2) in vec4 color;
layout(location = 4) in vec2 uv;
uniform mat4 projection;
out vec4 vColor;
out vec2 vUv;
void main() { vColor = color; vUv = uv; gl_Position = projection * vec4(position, 1.0); }
)";
// The sampler uniform is not assigned anywhere, so it keeps its initial value 0 and reads texture
// unit 0, the unit that Bind fills.
const char* const kFragment = R"(#version 450 core
in vec4 vColor;
in vec2 vUv;
uniform sampler2D tex;
out vec4 oColor;
void main() { oColor = texture(tex, vUv) * vColor; }
)";

// The same scene in plain OpenGL, with a program, buffers and render target of its own. The
// constructor works on objects by name; what the draws need is put in place by Bind, so a
// benchmark calls Bind before its first draw.
struct sDirectObjects {
    GLuint program = 0, vao = 0, vbo = 0, ibo = 0, texture = 0, fbo = 0, color = 0, depth = 0;

    sDirectObjects() {
        sScene& s = Scene();
        GLuint vs = glCreateShader(GL_VERTEX_SHADER), fs = glCreateShader(GL_FRAGMENT_SHADER);
        glShaderSource(vs, 1, &kVertex, nullptr);
        glShaderSource(fs, 1, &kFragment, nullptr);
        glCompileShader(vs);
        glCompileShader(fs);
        program = glCreateProgram();
        glAttachShader(program, vs);
        glAttachShader(program, fs);
        glLinkProgram(program);
        // Needs the linked program, but not a bound one. With GL_FALSE the floats are read column
        // by column, so the last four become the translation column that the shader's matrix *
        // vector product expects.
        glProgramUniformMatrix4fv(program, glGetUniformLocation(program, "projection"), 1, GL_FALSE,
                                  s.projection.m);
        glCreateBuffers(1, &vbo);
        // Storage made this way cannot be resized, and the dynamic flag is what permits the batch
        // benchmark's glNamedBufferSubData. The index buffer below gets no flag because it is not
        // written again.
        glNamedBufferStorage(vbo, s.vertices.size() * sizeof(sVertex), s.vertices.data(),
                             GL_DYNAMIC_STORAGE_BIT);
        glCreateBuffers(1, &ibo);
        glNamedBufferStorage(ibo, s.indices.size() * 2, s.indices.data(), 0);
        glCreateVertexArrays(1, &vao);
        glVertexArrayVertexBuffer(vao, 0, vbo, 0, sizeof(sVertex));
        // The index buffer becomes part of the vertex array, so binding the array is enough and
        // the draws pass a null pointer as offset 0.
        glVertexArrayElementBuffer(vao, ibo);
        glEnableVertexArrayAttrib(vao, 0);
        glVertexArrayAttribFormat(vao, 0, 3, GL_FLOAT, GL_FALSE, 0);
        glVertexArrayAttribBinding(vao, 0, 0);
        glEnableVertexArrayAttrib(vao, 2);
        // Colours are 0xAARRGGBB words, which lie in little-endian memory as B, G, R, A:
        // 0xFF112233 is stored as 33 22 11 FF. GL_BGRA puts them back in order, and OpenGL accepts
        // it only for normalised attributes.
        glVertexArrayAttribFormat(vao, 2, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, 12);
        glVertexArrayAttribBinding(vao, 2, 0);
        glEnableVertexArrayAttrib(vao, 4);
        glVertexArrayAttribFormat(vao, 4, 2, GL_FLOAT, GL_FALSE, 16);
        glVertexArrayAttribBinding(vao, 4, 0);
        std::vector<uint32_t> texels = Texels();
        glCreateTextures(GL_TEXTURE_2D, 1, &texture);
        glTextureStorage2D(texture, 1, GL_RGBA8, 64, 64);
        // The texels are ARGB words too, hence the same BGRA reading.
        glTextureSubImage2D(texture, 0, 0, 0, 64, 64, GL_BGRA, GL_UNSIGNED_BYTE, texels.data());
        glTextureParameteri(texture, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTextureParameteri(texture, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glCreateTextures(GL_TEXTURE_2D, 1, &color);
        glTextureStorage2D(color, 1, GL_RGBA8, kWidth, kHeight);
        glCreateRenderbuffers(1, &depth);
        // The frames clear and test depth, so the target needs a depth attachment; the combined
        // format goes to the depth-stencil attachment point.
        glNamedRenderbufferStorage(depth, GL_DEPTH24_STENCIL8, kWidth, kHeight);
        glCreateFramebuffers(1, &fbo);
        glNamedFramebufferTexture(fbo, GL_COLOR_ATTACHMENT0, color, 0);
        glNamedFramebufferRenderbuffer(fbo, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
    }

    // The direct loop takes the whole context state for itself.
    void Bind() {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo);
        glViewport(0, 0, kWidth, kHeight);
        glUseProgram(program);
        glBindVertexArray(vao);
        glBindTextureUnit(0, texture);
        // A sampler object left on the unit would override the texture's own parameters; with none
        // bound, the linear filters set on the texture apply.
        glBindSampler(0, 0);
        glDisable(GL_CULL_FACE);
        glEnable(GL_DEPTH_TEST);
        // All quads have z = 0.5. Overlapping ones pass at equal depth, whereas GL_LESS would
        // reject each later quad where it covers an earlier one.
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_TRUE);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // The colour and depth masks also limit glClear, so both must be open for the frame to
        // start clean.
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(0, 0, 0, 1);
        glClearDepth(1.0);
    }
};

// Needs a scene with a device; the benchmarks check that before they come here.
sDirectObjects& Direct() {
    static sDirectObjects objects;
    return objects;
}

void BM_DirectBatch(benchmark::State& state) {
    if (!Scene().device) {
        state.SkipWithError("no offscreen device");
        return;
    }
    sDirectObjects& o = Direct();
    o.Bind();
    const std::vector<sVertex>& vertices = Scene().vertices;
    // Mirrors the engine batch: one draw, finished before timing starts.
    glDrawElements(GL_TRIANGLES, kQuads * 6, GL_UNSIGNED_SHORT, nullptr);
    glFinish();
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glNamedBufferSubData(o.vbo, 0, vertices.size() * sizeof(sVertex), vertices.data());
        glDrawElements(GL_TRIANGLES, kQuads * 6, GL_UNSIGNED_SHORT, nullptr);
        glFinish();
    }
}

void BM_DirectPerQuad(benchmark::State& state) {
    if (!Scene().device) {
        state.SkipWithError("no offscreen device");
        return;
    }
    sDirectObjects& o = Direct();
    o.Bind();
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // The counterpart of the engine's per-quad loop, with the same six indices and the same
        // base vertex.
        for (uint32_t q = 0; q < kQuads; ++q)
            glDrawElementsBaseVertex(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr, static_cast<GLint>(4 * q));
        glFinish();
    }
}

// Half a second of warming comes before the timing, then three repetitions.
#define GPU_BENCHMARK(name)                                                                                         \
    BENCHMARK(name)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.5)->Repetitions(3)->DisplayAggregatesOnly(true)
// The child picks its side by the prefixes BM_Engine and BM_Direct, and main looks the times up by
// full name. A new benchmark has to fit a prefix and be added to main's list.
GPU_BENCHMARK(BM_EngineBatch);
GPU_BENCHMARK(BM_EnginePerQuad);
GPU_BENCHMARK(BM_DirectBatch);
GPU_BENCHMARK(BM_DirectPerQuad);

// Tells the two roles of the program apart: unset in the parent, set to the side's name in a
// child.
const char* const kSideVariable = "ZT_GPU_BENCH_SIDE";
const char* const kTimeTag = "zt-time ";

// Runs this program again for one side; its console lines pass through, its times come back tagged.
bool RunSide(const char* side, char** argv, std::map<std::string, std::vector<double>>& times) {
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    pid_t child = fork();
    if (child == 0) {
        // Standard output now feeds the pipe, while error messages still go straight to the
        // console. The two original descriptors are then surplus and are closed.
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        close(fds[1]);
        // Set after the fork, so the parent's environment stays as it was.
        setenv(kSideVariable, side, 1);
        execv("/proc/self/exe", argv);
        // Reached only if execv fails. _exit skips the exit handlers and does not flush stdio
        // buffers copied from the parent, whose text would otherwise appear twice; 127 makes
        // RunSide report failure.
        _exit(127);
    }
    // The parent has to drop its copy of the write end, or the reading loop would not see the end
    // of the file when the child exits.
    close(fds[1]);
    FILE* output = fdopen(fds[0], "r");
    char line[1024];
    // Reads to the end before waiting for the child; the other way round, a child blocked on a
    // full pipe would never finish.
    while (output && std::fgets(line, sizeof(line), output)) {
        char name[256];
        double time = 0;
        const char* tag = std::strstr(line, kTimeTag); // after the console's colour codes, if any
        // Both fields must parse: "zt-time BM_EngineBatch 4.25" adds 4.25 under that name.
        // Anything else is passed through as console text. The width 255 leaves room for the
        // terminator in name.
        if (tag && std::sscanf(tag + std::strlen(kTimeTag), "%255s %lf", name, &time) == 2)
            times[name].push_back(time);
        else
            std::fputs(line, stdout);
    }
    if (output)
        std::fclose(output);
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

// Without the variable the program is the parent, which starts the children and compares their
// times; with it, the program runs one side's benchmarks and prints tagged times.
int main(int argc, char** argv) {
    const char* side = std::getenv(kSideVariable);
    if (!side) {
        std::map<std::string, std::vector<double>> times;
        bool ok = true;
        // Three pairs, engine first, direct first, engine first. RunSide stands before && so that
        // the remaining runs still happen after one has failed.
        for (const char* side : {"engine", "direct", "direct", "engine", "engine", "direct"})
            ok = RunSide(side, argv, times) && ok;
        auto median = [&](const char* name) {
            // Sorts a copy. A name without any times gives an empty list and so 0, which makes
            // ratio print nothing.
            std::vector<double> runs = times[name];
            if (runs.empty())
                return 0.0;
            std::sort(runs.begin(), runs.end());
            // With three runs this is index 1, the middle one: 4.1, 4.3, 5.0 gives 4.3.
            return runs[runs.size() / 2];
        };
        auto ratio = [&](const char* ours, const char* baseline, const char* label) {
            double a = median(ours), b = median(baseline);
            if (a > 0 && b > 0)
                std::printf("%s: %.2f\n", label, a / b);
        };
        ratio("BM_EngineBatch", "BM_DirectBatch",
              "10000 quads in one batch: engine device / direct OpenGL steady frame-time ratio");
        ratio("BM_EnginePerQuad", "BM_DirectPerQuad",
              "10000 quads, one draw each: engine device / direct OpenGL steady frame-time ratio");
        return ok ? 0 : 1;
    }
    // The same allocator behaviour on both sides: the heap is never trimmed between frames.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    // Each growth of the heap asks for 64 MiB extra, so the frames seldom have to go to the system
    // for memory.
    mallopt(M_TOP_PAD, 64 << 20);
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    // Any value but "engine" selects the direct side.
    std::string filter = std::string("--benchmark_filter=") + (std::strcmp(side, "engine") == 0 ? "BM_Engine" : "BM_Direct");
    std::vector<char*> args(argv, argv + argc);
    // The argument points into filter's own characters, so filter must stay alive and unchanged
    // while the library reads args.
    args.push_back(&filter[0]);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    cRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The other side's benchmarks did not run here, so GetTime finds no time for them and no line
    // is printed.
    for (const char* name : {"BM_EngineBatch", "BM_EnginePerQuad", "BM_DirectBatch", "BM_DirectPerQuad"}) {
        double time = 0;
        if (reporter.GetTime(name, time))
            std::printf("%s%s %.9g\n", kTimeTag, name, time);
    }
    benchmark::Shutdown();
    return 0;
}
