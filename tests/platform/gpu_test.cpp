// labels: threads
// The device rules both backends share, checked on the recording device.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <atomic>
#include <thread>

#include "platform/gpu.h"
#include "platform/headless_gpu.h"
#include "platform/platform.h"

using namespace platform;

namespace {

// Runs the device rules against the headless backend, with a new system and a 640 x 480 device for
// each test. The tests make calls, some of them wrong on purpose, then look at the device state,
// the recorded draws or the list from TakeMisuseReports. Taking that list empties it, so a count
// covers just the calls since the take before, and adding or moving a take changes the numbers
// expected after it. Objects are counted by reference: what a Create call or GetBackBuffer hands
// out is given back with Release.
class GpuTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The backend has to be chosen before CreateGpuSystem, which takes no argument saying
        // which kind to make.
        SetBackendForTests(eBackend::Headless);
        // The headless switches are free functions, not members of a device, so what a test such
        // as InjectedFailures sets could reach the next one. Hence a reset both here and in
        // TearDown.
        headless::ResetGpu();
        m_system.reset(CreateGpuSystem());
        // A fatal failure here ends SetUp, and gtest then skips the test body but still runs
        // TearDown, where resetting an empty m_device does nothing.
        ASSERT_TRUE(m_system);
        sGpuPresent present;
        present.width = 640;
        present.height = 480;
        // Seeded with a value so that the check below tells whether CreateDevice wrote its result,
        // as long as kGpuOk is not 1 itself.
        uint32_t code = 1;
        m_device.reset(m_system->CreateDevice(present, code));
        ASSERT_TRUE(m_device);
        EXPECT_EQ(code, kGpuOk);
    }
    void TearDown() override {
        // The device goes before the headless state it records into is reset.
        m_device.reset();
        headless::ResetGpu();
    }

    std::unique_ptr<cGpuSystem> m_system;
    // Declared after m_system so that it is destroyed first, even if TearDown did not empty it:
    // members go in reverse order of declaration.
    std::unique_ptr<cGpuDevice> m_device;
};

TEST_F(GpuTest, FreshStateHasTheOriginalDefaults) {
    const sGpuState& s = m_device->GetState();
    EXPECT_EQ(s.render[kRsDepthEnable], 1u);
    EXPECT_EQ(s.render[kRsDepthFunc], kCmpLessEqual);
    EXPECT_EQ(s.render[kRsCullMode], kCullCounterClockwise);
    EXPECT_EQ(s.render[kRsLighting], 1u);
    EXPECT_EQ(s.render[kRsTextureFactor], 0xFFFFFFFFu);
    EXPECT_EQ(s.stage[0][kTsColorOp], kStageModulate);
    EXPECT_EQ(s.stage[0][kTsAlphaOp], kStageSelectArg1);
    EXPECT_EQ(s.stage[1][kTsColorOp], kStageDisable);
    // Stage 3 shows that the default follows the stage number; on stage 0 a plain zero would look
    // the same.
    EXPECT_EQ(s.stage[3][kTsTexCoordIndex], 3u);
    EXPECT_EQ(s.sampler[0][kSsMinFilter], kFilterPoint);
    EXPECT_EQ(s.viewport, (sGpuViewport{0, 0, 640, 480, 0.0f, 1.0f}));
    EXPECT_NE(s.renderTarget, nullptr);
    EXPECT_NE(s.depthStencil, nullptr);
}

TEST_F(GpuTest, RenderTargetResetsTheViewportAndResetRestoresDefaults) {
    cGpuTexture* target = m_device->CreateTexture(128, 64, eGpuFormat::A8R8G8B8, eGpuPool::Default, true);
    ASSERT_NE(target, nullptr);
    // A small viewport that fits neither target, so the 128 x 64 one read back below can only come
    // from SetRenderTarget.
    m_device->SetViewport(sGpuViewport{10, 10, 20, 20, 0.0f, 1.0f});
    EXPECT_EQ(m_device->SetRenderTarget(target), kGpuOk);
    EXPECT_EQ(m_device->GetState().viewport, (sGpuViewport{0, 0, 128, 64, 0.0f, 1.0f}));
    // The target is a default pool object and would make the Reset below fail. Binding the back
    // buffer drops the device's hold on it, and the two releases drop the test's own references.
    cGpuTexture* back = m_device->GetBackBuffer();
    m_device->SetRenderTarget(back);
    back->Release();
    target->Release();

    // Two states moved away from their defaults, lighting from 1 to 0 and stage 2 from disabled to
    // modulate, so that the checks after Reset see them put back.
    m_device->SetRenderState(kRsLighting, 0);
    m_device->SetStageState(2, kTsColorOp, kStageModulate);
    sGpuPresent present = m_device->GetPresent();
    present.width = 800;
    present.height = 600;
    EXPECT_EQ(m_device->Reset(present), kGpuOk);
    EXPECT_EQ(m_device->GetState().render[kRsLighting], 1u);
    EXPECT_EQ(m_device->GetState().stage[2][kTsColorOp], kStageDisable);
    EXPECT_EQ(m_device->GetState().viewport, (sGpuViewport{0, 0, 800, 600, 0.0f, 1.0f}));
    // Fetched again after the Reset, since the buffer has to have the new size: 800 wide, not 640.
    cGpuTexture* newBack = m_device->GetBackBuffer();
    EXPECT_EQ(newBack->GetWidth(), 800u);
    newBack->Release();
    EXPECT_TRUE(m_device->TakeMisuseReports().empty());
}

TEST_F(GpuTest, ResetFailsWhileDefaultPoolObjectsOrSurfaceReferencesLive) {
    // The second argument makes the buffer dynamic, and a dynamic buffer counts as a default pool
    // object; the one made with false may live through a Reset.
    cGpuBuffer* dynamic = m_device->CreateVertexBuffer(64, true);
    cGpuBuffer* managed = m_device->CreateVertexBuffer(64, false);
    cGpuTexture* back = m_device->GetBackBuffer();
    EXPECT_EQ(m_device->Reset(m_device->GetPresent()), kGpuInvalidCall);
    std::vector<std::string> reports = m_device->TakeMisuseReports();
    EXPECT_EQ(reports.size(), 2u); // the dynamic buffer and the kept back buffer, not the managed one
    dynamic->Release();
    back->Release();
    // The same call now succeeds although the managed buffer is still alive, and it adds no
    // report.
    EXPECT_EQ(m_device->Reset(m_device->GetPresent()), kGpuOk);
    managed->Release();
    EXPECT_TRUE(m_device->TakeMisuseReports().empty());
}

TEST_F(GpuTest, MisuseIsReportedNotFollowed) {
    cGpuBuffer* buffer = m_device->CreateVertexBuffer(48, false);
    struct sCase {
        uint32_t offset, size;
        bool ok;
    };
    // The buffer has 48 bytes, and size 0 means up to the end, so 40 + 0 locks the last 8. 40 + 9
    // and 48 + 1 both end at 49 and are refused. The last case adds up to 0x10 in 32 bits, which
    // would seem to fit: the range check must not wrap.
    const sCase cases[] = {{0, 0, true},
                           {0, 48, true},
                           {40, 8, true},
                           {40, 0, true},
                           {48, 1, false},
                           {40, 9, false},
                           {0xFFFFFFF0u, 0x20, false}};
    for (const sCase& c : cases) {
        void* bits = buffer->Lock(c.offset, c.size);
        EXPECT_EQ(bits != nullptr, c.ok) << c.offset << " + " << c.size;
        if (bits)
            buffer->Unlock();
    }
    EXPECT_EQ(m_device->TakeMisuseReports().size(), 3u);

    // Bound objects are held by the device; a pointer kept past its last release is refused.
    cGpuTexture* texture = m_device->CreateTexture(4, 4, eGpuFormat::A8R8G8B8, eGpuPool::Managed, false);
    // Counting references: 1 from creation, 2 once bound, 1 after the test's release, and 0 when
    // the slot is cleared, which is when IsReleased turns true. The pointer can still be asked
    // because the device keeps the released object around.
    m_device->SetTexture(0, texture);
    texture->Release();
    EXPECT_EQ(m_device->GetState().textures[0], texture);
    EXPECT_EQ(texture->GetRefCount(), 1u);
    m_device->SetTexture(0, nullptr);
    EXPECT_TRUE(texture->IsReleased());
    // Binding a released texture leaves slot 1 empty and makes one report; the extra release makes
    // the second.
    m_device->SetTexture(1, texture);
    EXPECT_EQ(m_device->GetState().textures[1], nullptr);
    texture->Release(); // once too often
    EXPECT_EQ(m_device->TakeMisuseReports().size(), 2u);

    buffer->Release();
    EXPECT_EQ(buffer->Lock(0, 0), nullptr);
    EXPECT_EQ(m_device->TakeMisuseReports().size(), 1u);

    // A program with its sources and a value set on it, let go unbound.
    const std::string source(4096, ' ');
    cGpuProgram* program = m_device->CreateProgram(source, source);
    // Bound first because SetProgramVectors takes no program: the value lands in the one the
    // device has bound.
    m_device->SetProgram(program);
    const float value[4] = {1, 2, 3, 4};
    m_device->SetProgramVectors("u_value", value, 1);
    ASSERT_NE(program->FindUniform("u_value"), nullptr);
    // Takes away the device's reference, so that the Release after it is the last one.
    m_device->SetProgram(nullptr);
    program->Release();

    // Kept past the next present only to report such uses: without their contents, which would otherwise
    // pile up with every texture, buffer and program a long run loads and lets go (a fuzzing run that made
    // and released effects for minutes ran out of memory on the programs' sources).
    EXPECT_GT(texture->GetStagingBytes(), 0u);
    // Present empties the released objects but keeps their shells, so the calls below on the old
    // pointers are refused and reported, three in all: two locks and one bind.
    m_device->Present();
    EXPECT_EQ(texture->GetStagingBytes(), 0u);
    EXPECT_EQ(buffer->GetStagingBytes(), 0u);
    EXPECT_TRUE(program->GetVertexSource().empty());
    EXPECT_TRUE(program->GetFragmentSource().empty());
    EXPECT_EQ(program->FindUniform("u_value"), nullptr);
    EXPECT_EQ(texture->Lock().bits, nullptr);
    EXPECT_EQ(buffer->Lock(0, 0), nullptr);
    m_device->SetProgram(program);
    EXPECT_EQ(m_device->GetState().program, nullptr);
    EXPECT_EQ(m_device->TakeMisuseReports().size(), 3u);
}

TEST_F(GpuTest, DrawsAreRecordedWithTheStateInForceAndCheckedAgainstTheBuffers) {
    // The stride is 12 bytes of position, 4 of colour and 8 for one pair of texture coordinates.
    cGpuLayout* layout = m_device->CreateLayout(fvf::kXyz | fvf::kDiffuse | fvf::Tex(1));
    EXPECT_EQ(layout->GetStride(), 24u);
    cGpuBuffer* vertices = m_device->CreateVertexBuffer(24 * 4, false);
    // The size is given in indices, not bytes, while Lock takes its offset and size in bytes.
    cGpuBuffer* indices = m_device->CreateIndexBuffer(6);
    uint16_t* index = static_cast<uint16_t*>(indices->Lock(0, 0));
    const uint16_t quad[6] = {0, 1, 2, 2, 3, 0};
    std::memcpy(index, quad, sizeof(quad));
    indices->Unlock();
    m_device->SetLayout(layout);
    m_device->SetStreamSource(vertices, 24);
    m_device->SetIndices(indices);
    m_device->SetRenderState(kRsTextureFactor, 0x80112233);
    headless::ClearGpuRecords();
    // The first argument is added to each index, the last two are the first index and the number
    // of triangles. The largest index, 3, is the last of the four vertices, so this draw passes.
    m_device->DrawIndexedTriangles(0, 0, 4, 0, 2);
    m_device->DrawIndexedTriangles(1, 0, 4, 0, 2); // index 3 + 1 reaches vertex 4 of 4
    m_device->DrawTriangles(0, 2);                 // six vertices of four
    const auto& records = headless::GetGpuRecords();
    // Refused draws leave a report but no record. The assertion is fatal because the lines below
    // read records[0].
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].call, headless::eGpuCall::DrawIndexed);
    // The fifth argument of the draw, its triangle count.
    EXPECT_EQ(records[0].args[4], 2);
    EXPECT_EQ(records[0].state.render[kRsTextureFactor], 0x80112233u);
    EXPECT_EQ(records[0].state.indexBuffer, indices);
    EXPECT_EQ(m_device->TakeMisuseReports().size(), 2u);
    // Unbinding gives up the device's references, so the releases below are the last ones.
    m_device->SetLayout(nullptr);
    m_device->SetStreamSource(nullptr, 0);
    m_device->SetIndices(nullptr);
    layout->Release();
    vertices->Release();
    indices->Release();
}

TEST_F(GpuTest, LayoutStridesFromFlagsAndElements) {
    struct sCase {
        uint32_t flags, stride;
    };
    // In order: 12 + 8, 12 + 4 + 8, 12 + 12 + 2 * 8, 16 + 4, and 12 + 12, where bits from 16 up
    // widen the first texture set from two floats to three.
    const sCase cases[] = {{fvf::kXyz | fvf::Tex(1), 20},
                           {fvf::kXyz | fvf::kDiffuse | fvf::Tex(1), 24},
                           {fvf::kXyz | fvf::kNormal | fvf::Tex(2), 40},
                           {fvf::kXyzRhw | fvf::kDiffuse, 20},
                           {fvf::kXyz | fvf::Tex(1) | (1u << 16), 24}}; // one 3-float set
    for (const sCase& c : cases)
        EXPECT_EQ(GetFvfStride(c.flags), c.stride) << std::hex << c.flags;
    sVertexElement elements[3];
    elements[0].type = kElemFloat3;
    elements[0].usage = kUsePosition;
    // Starts after the three position floats; with its own 8 bytes the stride comes to 20.
    elements[1].offset = 12;
    elements[1].type = kElemFloat2;
    elements[1].usage = kUseTexCoord;
    // Stream 0xFF marks the end of the list: three elements are passed, and the layout keeps two.
    elements[2].stream = 0xFF;
    cGpuLayout* layout = m_device->CreateLayout(elements, 3);
    EXPECT_EQ(layout->GetStride(), 20u);
    EXPECT_EQ(layout->GetElements().size(), 2u);
    layout->Release();
}

TEST_F(GpuTest, InjectedFailures) {
    // A lost device answers the two calls differently: the level test says it is waiting for a
    // Reset, Present says it is lost.
    headless::SetDeviceLost(true);
    EXPECT_EQ(m_device->TestCooperativeLevel(), kGpuDeviceNotReset);
    EXPECT_EQ(m_device->Present(), kGpuDeviceLost);
    // Exactly two resets fail. The device still waits for a Reset after them, and the third one
    // brings it back.
    headless::FailResets(2, kGpuDeviceLost);
    EXPECT_EQ(m_device->Reset(m_device->GetPresent()), kGpuDeviceLost);
    EXPECT_EQ(m_device->Reset(m_device->GetPresent()), kGpuDeviceLost);
    EXPECT_EQ(m_device->TestCooperativeLevel(), kGpuDeviceNotReset);
    EXPECT_EQ(m_device->Reset(m_device->GetPresent()), kGpuOk);
    EXPECT_EQ(m_device->TestCooperativeLevel(), kGpuOk);

    headless::FailObjectCreation(true);
    EXPECT_EQ(m_device->CreateVertexBuffer(16, false), nullptr);
    headless::FailObjectCreation(false);

    headless::SetTextureMemory(0);
    EXPECT_EQ(m_device->GetAvailableTextureMemory(), 0u);

    // The system was created in SetUp, so GetCaps has to answer from the current setting and not
    // from one kept since then.
    headless::SetShaderVersions(0xFFFE0101, 0xFFFF0104);
    EXPECT_EQ(m_system->GetCaps().pixelShaderVersion, 0xFFFF0104u);

    headless::SetDisplayModes({{800, 600, 60, eGpuFormat::R5G6B5}, {1024, 768, 60, eGpuFormat::X8R8G8B8}});
    EXPECT_EQ(m_system->GetDisplayModes(eGpuFormat::R5G6B5).size(), 1u);
    EXPECT_EQ(m_system->GetDisplayModes(eGpuFormat::R8G8B8).size(), 0u);

    // The first device stays alive meanwhile. The caller has to get no device and the injected
    // code unchanged.
    headless::FailNextDeviceCreation(0x8876086A);
    uint32_t code = 0;
    EXPECT_EQ(m_system->CreateDevice(m_device->GetPresent(), code), nullptr);
    EXPECT_EQ(code, 0x8876086Au);
}

// The loader only creates, fills and releases its own textures; binding, drawing and presenting
// stay on the owner's thread. Each Present may meet textures that the loader has just let go.
TEST_F(GpuTest, ObjectsAreCreatedAndReleasedFromAnotherThreadWhileTheOwnerDraws) {
    cGpuLayout* layout = m_device->CreateLayout(fvf::kXyz);
    cGpuBuffer* vertices = m_device->CreateVertexBuffer(12 * 3, false);
    m_device->SetLayout(layout);
    m_device->SetStreamSource(vertices, 12);
    std::thread loader([&] {
        for (int i = 0; i < 200; ++i) {
            cGpuTexture* texture =
                m_device->CreateTexture(8, 8, eGpuFormat::A8R8G8B8, eGpuPool::Managed, false);
            sLockedRect rect = texture->Lock();
            // The fill goes by the pitch and row count that the lock returned, not by sizes worked
            // out here.
            std::memset(rect.bits, i, rect.pitch * rect.rows);
            texture->Unlock();
            texture->Release();
        }
    });
    for (int i = 0; i < 200; ++i) {
        m_device->BeginScene();
        m_device->DrawTriangles(0, 1);
        m_device->EndScene();
        m_device->Present();
    }
    // Joined before the reports are taken, so that the list covers the loader's calls too.
    loader.join();
    m_device->SetLayout(nullptr);
    m_device->SetStreamSource(nullptr, 0);
    layout->Release();
    vertices->Release();
    EXPECT_TRUE(m_device->TakeMisuseReports().empty());
}

TEST_F(GpuTest, WritesAreTrackedAsSpansOfBytesAndRows) {
    cGpuBuffer* buffer = m_device->CreateVertexBuffer(1000, true);
    sDirtySpan fresh = buffer->GetDirtySpan();
    EXPECT_EQ(fresh.begin, 0u); // a new buffer goes up whole
    EXPECT_EQ(fresh.end, 1000u);
    uint32_t version = buffer->GetVersion();
    // Takes the whole-buffer span of a new buffer away, so that the spans below come from the
    // locks alone.
    buffer->TakeDirty([](const sDirtySpan&, const uint8_t*) {});
    EXPECT_TRUE(buffer->GetDirtySpan().IsEmpty());
    struct sLock {
        uint32_t offset, size;
    };
    // One span covers everything written since the last take, gaps included. 100 + 20 gives 100 to
    // 120; 400 to the end stretches it to 1000, with the untouched bytes 120 to 400 inside; 50 +
    // 10 only moves the beginning to 50.
    const sLock locks[] = {{100, 20}, {400, 0}, {50, 10}};
    const uint32_t expected[][2] = {{100, 120}, {100, 1000}, {50, 1000}};
    for (size_t i = 0; i < 3; ++i) {
        ASSERT_NE(buffer->Lock(locks[i].offset, locks[i].size), nullptr);
        EXPECT_EQ(buffer->GetDirtySpan().end, i == 0 ? 0u : expected[i - 1][1]); // nothing until the unlock
        buffer->Unlock();
        sDirtySpan span = buffer->GetDirtySpan();
        EXPECT_EQ(span.begin, expected[i][0]);
        EXPECT_EQ(span.end, expected[i][1]);
    }
    // One step for each of the three unlocks; the take in between did not count as a change.
    EXPECT_EQ(buffer->GetVersion(), version + 3);
    // While locked, nothing is taken (the bytes are being written).
    ASSERT_NE(buffer->Lock(0, 4), nullptr);
    bool taken = false;
    buffer->TakeDirty([&](const sDirtySpan&, const uint8_t*) { taken = true; });
    EXPECT_FALSE(taken);
    buffer->Unlock();
    // The refused take lost nothing: the old span 50 to 1000 is still there, joined with the four
    // bytes just unlocked, which makes 0 to 1000.
    buffer->TakeDirty([&](const sDirtySpan& span, const uint8_t*) {
        taken = true;
        EXPECT_EQ(span.begin, 0u);
        EXPECT_EQ(span.end, 1000u);
    });
    EXPECT_TRUE(taken);
    buffer->Release();

    cGpuTexture* texture = m_device->CreateTexture(16, 16, eGpuFormat::Dxt1, eGpuPool::Managed, false);
    texture->TakeDirty([](const sDirtySpan&, const uint8_t*) {});
    // Rows of a DXT texture are rows of 4 x 4 blocks: 16 x 16 pixels make 4 rows of 4 blocks, and
    // at 8 bytes a block the pitch is 32. The dirty span counts in the same rows, hence 1 to 3.
    sLockedRect rows = texture->Lock(1, 2); // block rows 1 and 2 of 4
    ASSERT_NE(rows.bits, nullptr);
    EXPECT_EQ(rows.rows, 2u);
    EXPECT_EQ(rows.pitch, 32u);
    texture->Unlock();
    EXPECT_EQ(texture->GetDirtySpan().begin, 1u);
    EXPECT_EQ(texture->GetDirtySpan().end, 3u);
    EXPECT_EQ(texture->Lock(3, 2).bits, nullptr); // past the last row
    EXPECT_EQ(m_device->TakeMisuseReports().size(), 1u);
    texture->Release();
}

TEST_F(GpuTest, OneLockAtATimeAcrossThreads) {
    cGpuBuffer* buffer = m_device->CreateVertexBuffer(4096, true);
    // A loader fills the buffer over and over while the owner takes what was written, as a draw does.
    std::atomic<bool> done{false};
    std::atomic<int> refused{0};
    std::thread loader([&] {
        for (int i = 0; i < 2000; ++i) {
            // Walks through 64 pieces of 64 bytes, the last at 4032, so the lock always stays
            // inside the 4096 bytes.
            auto* bits = static_cast<uint8_t*>(buffer->Lock(static_cast<uint32_t>(i % 64) * 64, 64));
            if (!bits) {
                ++refused;
                // A refused lock must not be followed by Unlock, as the lock in force belongs to
                // the owner's thread.
                continue;
            }
            std::memset(bits, i & 0xFF, 64);
            buffer->Unlock();
        }
        done = true;
    });
    uint64_t sum = 0;
    while (!done) {
        // Reads each byte of the span inside the callback, so that a take running during the
        // loader's write would be a data race that a thread checker can see.
        buffer->TakeDirty([&](const sDirtySpan& span, const uint8_t* data) {
            for (uint32_t i = span.begin; i < span.end; ++i)
                sum += data[i];
        });
        // The owner's own lock meets the loader's now and then: one of the two is refused, never both.
        if (void* bits = buffer->Lock(0, 4)) {
            std::memset(bits, 0, 4);
            buffer->Unlock();
        }
    }
    loader.join();
    EXPECT_GE(sum, 0u);
    // How many locks were refused depends on timing, so the reports are dropped uncounted.
    m_device->TakeMisuseReports();
    buffer->Release();
}

TEST_F(GpuTest, IndexChecksFollowTheContentsOfTheIndexBuffer) {
    cGpuLayout* layout = m_device->CreateLayout(fvf::kXyz);
    cGpuBuffer* vertices = m_device->CreateVertexBuffer(12 * 100, false);
    cGpuBuffer* indices = m_device->CreateIndexBuffer(3000);
    auto* index = static_cast<uint16_t*>(indices->Lock(0, 0));
    for (uint32_t i = 0; i < 3000; ++i)
        index[i] = static_cast<uint16_t>(i % 90);
    // The one index above 89. Only draws whose range includes position 2000 may be judged by it.
    index[2000] = 99;
    indices->Unlock();
    m_device->SetLayout(layout);
    m_device->SetStreamSource(vertices, 12);
    m_device->SetIndices(indices);
    struct sDraw {
        int32_t base;
        uint32_t start, triangles;
        bool drawn;
    };
    const sDraw draws[] = {
        {0, 0, 1000, true},  // all of them: the largest, 99, is the last vertex
        {1, 0, 600, true},   // the first 1800: largest 89, + 1
        {1, 1998, 1, false}, // the 99 + 1 reaches vertex 100 of 100
        {10, 0, 3, true},    // indices 0..8 + 10
        {-1, 0, 1, false},   // index 0 - 1
        {-1, 3, 1, true},    // indices 3..5 - 1
    };
    // Records are cleared before each draw, so an empty list means that this very draw was
    // refused.
    for (const sDraw& d : draws) {
        headless::ClearGpuRecords();
        m_device->DrawIndexedTriangles(d.base, 0, 100, d.start, d.triangles);
        EXPECT_EQ(!headless::GetGpuRecords().empty(), d.drawn) << d.base << " " << d.start << " " << d.triangles;
    }
    // A changed index is seen at the next draw.
    index = static_cast<uint16_t*>(indices->Lock(2000 * 2, 2));
    *index = 5;
    // The triangle at 1998 now reads 18, 19 and 5. With base 1 it reaches vertex 20 at most, so
    // the draw refused above has to pass; a largest index remembered from before the write would
    // still refuse it.
    indices->Unlock();
    headless::ClearGpuRecords();
    m_device->DrawIndexedTriangles(1, 0, 100, 1998, 1);
    EXPECT_EQ(headless::GetGpuRecords().size(), 1u);
    m_device->TakeMisuseReports();
    m_device->SetLayout(nullptr);
    m_device->SetStreamSource(nullptr, 0);
    m_device->SetIndices(nullptr);
    layout->Release();
    vertices->Release();
    indices->Release();
}

TEST_F(GpuTest, RepeatedMisuseKeepsABoundedList) {
    for (int i = 0; i < 1000; ++i)
        m_device->DrawTriangles(0, 1); // nothing bound
    std::vector<std::string> reports = m_device->TakeMisuseReports();
    // The first 256 reports are kept and one closing line counts the rest: 1000 - 256 = 744.
    // Fatal, because back() needs a list that is not empty.
    ASSERT_EQ(reports.size(), 257u);
    EXPECT_EQ(reports.back(), "744 more reports dropped");
    EXPECT_TRUE(m_device->TakeMisuseReports().empty());
}

} // namespace
