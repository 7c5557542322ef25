// Vertex buffers (and the index buffer's matching rules) on the recording device: growth, locks, formats,
// the binding cache, device loss and failed creation.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "source/directx/graphics_object.h"
#include "source/directx/index_buffer.h"
#include "source/directx/vertex_buffer.h"
#include "tests/support/headless_graphics.h"

namespace {

using namespace platform;
namespace hl = platform::headless;

// Drives the vertex and index buffer wrappers against a recording device, then reads back the
// buffers, dirty byte spans, bound state and draw calls that result. A wrapper gets storage
// through SetCount or Fill, takes bytes through Lock and Unlock or Fill, and reaches the device
// through Apply. Apply consults static "current buffer" pointers in cGraphics, so several tests
// change the device's binding directly to tell a skipped Apply from a real one. Those pointers and
// the device outlive a single wrapper, so the fixture clears the bindings after each test.
constexpr uint32_t kFvf = fvf::kXyz | fvf::kDiffuse | fvf::Tex(1); // 24 bytes

class VertexBufferTest : public cHeadlessGraphicsTest {
protected:
    // Unbinds before the base class tears down, since the test's wrappers are locals that are
    // already destroyed by now. The static pointers are cleared too: a wrapper in the next test
    // could sit at the same address and pass for one already bound. The device check covers a test
    // that ends without a device.
    void TearDown() override {
        if (cGraphics::s_device) {
            cGraphics::s_device->SetStreamSource(nullptr, 0);
            cGraphics::s_device->SetLayout(nullptr);
            cGraphics::s_device->SetIndices(nullptr);
        }
        cGraphics::s_currentVertexBuffer = nullptr;
        cGraphics::s_currentIndexBuffer = nullptr;
        cHeadlessGraphicsTest::TearDown();
    }

    // Returns a reference to the device's own state, so each call sees the latest binding. It
    // needs a live device.
    static const sGpuState& State() { return cGraphics::s_device->GetState(); }
};

TEST_F(VertexBufferTest, GrowthKeepsHeadroomAndNeverShrinksThroughSetCount) {
    cVertexBuffer vb(kFvf, nullptr, 0);
    EXPECT_EQ(vb.GetStride(), 24u);
    // Growth adds a tenth of the count plus two: 100 + 10 + 2 = 112 vertices.
    vb.SetCount(100);
    EXPECT_EQ(vb.GetCapacity(), 112u);
    ASSERT_NE(vb.GetBuffer(), nullptr);
    EXPECT_EQ(vb.GetBuffer()->GetSize(), 112u * 24);
    cGpuBuffer* first = vb.GetBuffer();
    // 112 fills the capacity exactly, so the same buffer must stay.
    vb.SetCount(112);
    EXPECT_EQ(vb.GetBuffer(), first);
    // One vertex over the capacity forces growth, computed from the new count: 113 + 11 + 2 = 126.
    vb.SetCount(113);
    EXPECT_EQ(vb.GetCapacity(), 126u);
    EXPECT_NE(vb.GetBuffer(), nullptr);
    cGpuBuffer* grown = vb.GetBuffer();
    // A count of zero empties the wrapper but frees nothing; the buffer stays for later use.
    vb.SetCount(0);
    EXPECT_EQ(vb.GetCount(), 0u);
    EXPECT_EQ(vb.GetCapacity(), 126u);
    EXPECT_EQ(vb.GetBuffer(), grown);

    // Fill keeps a capacity that is large enough; the index buffer's Fill sizes it exactly.
    const std::vector<uint8_t> three(3 * 24, 7);
    vb.Fill(three.data(), 3);
    EXPECT_EQ(vb.GetCount(), 3u);
    EXPECT_EQ(vb.GetCapacity(), 126u);
    // Byte 71 is the last one of the third vertex, so this shows that the copy covered all three.
    EXPECT_EQ(vb.GetBuffer()->GetData()[3 * 24 - 1], 7);
    cIndexBuffer indices;
    // This leaves a capacity of 112, so the 6 seen after Fill can only come from exact sizing, not
    // from a first allocation.
    indices.SetCount(100);
    const uint16_t six[6] = {0, 1, 2, 2, 3, 0};
    indices.Fill(six, 6);
    EXPECT_EQ(indices.GetCapacity(), 6u);
}

TEST_F(VertexBufferTest, LocksAreCutToTheCountAndOnlyTheLockedBytesGoUp) {
    cVertexBuffer vb(kFvf, nullptr, 0);
    vb.SetCount(10);
    cGpuBuffer* buffer = vb.GetBuffer();
    ASSERT_NE(buffer, nullptr);
    struct sCase {
        uint32_t first, count;
        bool locks;
        uint32_t begin, end; // bytes sent to the GPU
    };
    // With a count of 10 the capacity is 13 vertices, or 312 bytes, so an end of 240 proves that
    // locks stop at the count. Row three starts at 8 * 24 = 192 and has two vertices left, which
    // ends it at 240. The byte range of a refused row is not checked.
    const sCase cases[] = {
        {0, 0, true, 0, 240},   // to the end
        {10, 1, false, 0, 0},   // past the count
        {8, 5, true, 192, 240}, // cut to 2 vertices
        {3, 1, true, 72, 96},
    };
    for (const sCase& c : cases) {
        // Empties the span left by earlier writes. Without this the last row would report 72 to
        // 240, merged with the row before it, instead of 72 to 96.
        buffer->TakeDirty([](const sDirtySpan&, const uint8_t*) {});
        void* bits = vb.Lock(c.first, c.count);
        EXPECT_EQ(bits != nullptr, c.locks) << c.first << ", " << c.count;
        // A refused lock has nothing to unlock and sends no bytes, so the rest of the checks do
        // not apply.
        if (!bits)
            continue;
        EXPECT_EQ(static_cast<uint8_t*>(bits), buffer->GetData() + c.first * 24);
        vb.Unlock();
        sDirtySpan span = buffer->GetDirtySpan();
        EXPECT_EQ(span.begin, c.begin);
        EXPECT_EQ(span.end, c.end);
    }
}

// The index buffer's own rules: growth with headroom that SetCount never gives back, locks cut to the count
// in use with only the locked bytes sent up, and the binding cache that a remade buffer must not fool.
TEST_F(VertexBufferTest, IndexBufferGrowsLocksItsRangeAndCachesItsBinding) {
    cIndexBuffer indices;
    EXPECT_EQ(indices.Lock(0, 0), nullptr) << "no buffer yet";
    indices.SetCount(100);
    EXPECT_EQ(indices.GetCapacity(), 112u); // 100 + 10 + 2
    cGpuBuffer* first = indices.GetBuffer();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetSize(), 112u * 2);
    indices.SetCount(112);
    EXPECT_EQ(indices.GetBuffer(), first);
    indices.SetCount(3);
    EXPECT_EQ(indices.GetCapacity(), 112u);
    EXPECT_EQ(indices.GetBuffer(), first);
    indices.SetCount(113);
    EXPECT_EQ(indices.GetCapacity(), 126u);

    indices.SetCount(10);
    // Fetched after the last growth above; a pointer taken before it would name a buffer that has
    // since been replaced.
    cGpuBuffer* buffer = indices.GetBuffer();
    struct sCase {
        uint32_t first, count;
        bool locks;
        uint32_t begin, end; // bytes sent to the GPU
    };
    // The capacity is still 126 indices here, far above the count of 10, so a lock to the end must
    // stop at 10 * 2 = 20 bytes. Row four asks for nine indices from 7, gets the three left, and
    // covers bytes 14 to 20.
    const sCase cases[] = {
        {0, 0, true, 0, 20},   // to the end of the count, not of the capacity
        {10, 1, false, 0, 0},  // at the count
        {200, 0, false, 0, 0}, // beyond the capacity
        {7, 9, true, 14, 20},  // cut to 3 indices
        {4, 2, true, 8, 12},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + ", " + std::to_string(c.count));
        // Each row starts with no pending bytes, so the span read after Unlock belongs to that
        // row's lock alone.
        buffer->TakeDirty([](const sDirtySpan&, const uint8_t*) {});
        uint16_t* bits = indices.Lock(c.first, c.count);
        EXPECT_EQ(bits != nullptr, c.locks);
        if (!bits)
            continue;
        EXPECT_EQ(reinterpret_cast<uint8_t*>(bits), buffer->GetData() + c.first * 2);
        indices.Unlock();
        const sDirtySpan span = buffer->GetDirtySpan();
        EXPECT_EQ(span.begin, c.begin);
        EXPECT_EQ(span.end, c.end);
    }

    // Bound once; while the cache names it a second Apply sends nothing (the device's binding, taken away
    // behind its back, stays away); growth remakes the buffer and the next Apply binds the new one.
    indices.Apply();
    EXPECT_EQ(State().indexBuffer, buffer);
    cGraphics::s_device->SetIndices(nullptr);
    indices.Apply();
    EXPECT_EQ(State().indexBuffer, nullptr);
    // 500 is beyond the capacity of 126, so the buffer must be remade, and the cached binding must
    // not hide that from the next Apply.
    indices.SetCount(500);
    ASSERT_NE(indices.GetBuffer(), buffer);
    indices.Apply();
    EXPECT_EQ(State().indexBuffer, indices.GetBuffer());
}

TEST_F(VertexBufferTest, FormatAndPoolChangesDropTheBuffer) {
    cVertexBuffer vb(kFvf, nullptr, 0);
    const std::vector<uint8_t> data(4 * 24, 9);
    vb.Fill(data.data(), 4);
    cGpuBuffer* buffer = vb.GetBuffer();
    vb.SetFormat(kFvf, nullptr, 0); // the same code: nothing changes
    EXPECT_EQ(vb.GetBuffer(), buffer);
    EXPECT_EQ(vb.GetCount(), 4u);
    // Dropping the diffuse colour changes the stride to 12 + 8 = 20 bytes. The old vertices no
    // longer fit that layout, so buffer, count and capacity all go.
    vb.SetFormat(fvf::kXyz | fvf::Tex(1), nullptr, 0);
    EXPECT_EQ(vb.GetBuffer(), nullptr);
    EXPECT_EQ(vb.GetCount(), 0u);
    EXPECT_EQ(vb.GetCapacity(), 0u);
    EXPECT_EQ(vb.GetStride(), 20u);

    // Taken as a baseline because other objects may already be listed. The second SetDynamic(true)
    // must not list the wrapper twice, hence exactly one more.
    size_t listed = GetDeviceObjectCount();
    vb.SetCount(5);
    vb.SetDynamic(true);
    vb.SetDynamic(true);
    EXPECT_EQ(GetDeviceObjectCount(), listed + 1);
    EXPECT_TRUE(IsDeviceObjectListed(&vb));
    EXPECT_EQ(vb.GetBuffer(), nullptr);
    EXPECT_EQ(vb.GetCapacity(), 0u);
    // Changing the pool only drops the buffer; setting the count again creates one in the new
    // pool.
    vb.SetCount(5);
    ASSERT_NE(vb.GetBuffer(), nullptr);
    EXPECT_TRUE(vb.GetBuffer()->IsDynamic());
    // A buffer that is not dynamic needs no loss and reset calls, so it leaves the device object
    // list.
    vb.SetDynamic(false);
    EXPECT_FALSE(IsDeviceObjectListed(&vb));
}

TEST_F(VertexBufferTest, BindingIsSkippedUntilTheNextFrameOrUntilTheBufferChanges) {
    cVertexBuffer vb(kFvf, nullptr, 0);
    vb.SetCount(10);
    vb.Apply();
    EXPECT_EQ(State().vertexBuffer, vb.GetBuffer());
    EXPECT_EQ(State().stride, 24u);
    ASSERT_NE(State().layout, nullptr);
    EXPECT_EQ(State().layout->GetFvf(), kFvf);
    // A second Apply in the frame reaches nothing (the device's binding was changed behind its back).
    cGraphics::s_device->SetStreamSource(nullptr, 0);
    vb.Apply();
    EXPECT_EQ(State().vertexBuffer, nullptr);
    // Starting a frame makes the wrapper forget its cached binding, so the same unchanged buffer
    // is sent again.
    graphics->BeginFrame();
    vb.Apply();
    EXPECT_EQ(State().vertexBuffer, vb.GetBuffer());
    graphics->EndFrame();

    // Every change of the buffer or layout behind the wrapper is bound again.
    struct sCase {
        const char* name;
        void (*change)(cVertexBuffer&);
    };
    // The rows run in order on one wrapper, so each starts from what the last one left. The format
    // and pool rows set a count afterwards because their change drops the buffer, and without it
    // there would be none to bind.
    const sCase cases[] = {
        {"growth", [](cVertexBuffer& b) { b.SetCount(1000); }},
        {"reserve", [](cVertexBuffer& b) { b.Reserve(7); }},
        {"format", [](cVertexBuffer& b) {
             b.SetFormat(fvf::kXyz, nullptr, 0);
             b.SetCount(3);
         }},
        {"pool", [](cVertexBuffer& b) {
             b.SetDynamic(!b.IsDynamic());
             b.SetCount(3);
         }},
    };
    for (const sCase& c : cases) {
        // Puts the wrapper in the cache first; otherwise the second Apply would bind anyway and
        // prove nothing about noticing the change.
        vb.Apply();
        c.change(vb);
        vb.Apply();
        EXPECT_EQ(State().vertexBuffer, vb.GetBuffer()) << c.name;
        EXPECT_EQ(State().layout, vb.GetLayout()) << c.name;
    }
    vb.SetDynamic(false);

    // The index buffer's exact Fill makes a new buffer too.
    cIndexBuffer indices;
    // Gives a capacity of 20 + 2 + 2 = 24, so the exact Fill of six below has to replace the
    // buffer.
    indices.SetCount(20);
    indices.Apply();
    const uint16_t six[6] = {0, 1, 2, 2, 3, 0};
    indices.Fill(six, 6);
    indices.Apply();
    EXPECT_EQ(State().indexBuffer, indices.GetBuffer());
}

TEST_F(VertexBufferTest, ResetRemakesDynamicBuffersWithContentsLost) {
    cVertexBuffer dynamic(kFvf, nullptr, 0);
    dynamic.SetDynamic(true);
    cVertexBuffer managed(kFvf, nullptr, 0);
    const std::vector<uint8_t> data(4 * 24, 5);
    dynamic.Fill(data.data(), 4);
    managed.Fill(data.data(), 4);
    cGpuBuffer* kept = managed.GetBuffer();
    // Kept only to compare addresses; the buffer is gone after OnDeviceLost and must not be read
    // through this pointer.
    cGpuBuffer* old = dynamic.GetBuffer();
    EXPECT_FALSE(dynamic.IsContentsLost());

    // The loss and reset calls are made by hand first, to reach the state between them; the
    // ResetDevice below then goes through the whole sequence.
    dynamic.OnDeviceLost();
    EXPECT_EQ(dynamic.GetBuffer(), nullptr);
    EXPECT_EQ(dynamic.Lock(0, 0), nullptr); // no buffer between loss and reset
    dynamic.Fill(data.data(), 4);           // copies nothing, and must not crash
    dynamic.OnDeviceReset();

    ASSERT_TRUE(graphics->ResetDevice(graphics->GetCurrentMode()));
    EXPECT_TRUE(cGraphics::s_device->TakeMisuseReports().empty());
    EXPECT_NE(dynamic.GetBuffer(), nullptr);
    EXPECT_NE(dynamic.GetBuffer(), old);
    // The count survives the reset and sizes the new buffer: 4 + 0 + 2 = 6. The vertices do not
    // survive, so the wrapper reports its contents lost until the next Fill.
    EXPECT_EQ(dynamic.GetCount(), 4u);
    EXPECT_EQ(dynamic.GetCapacity(), 6u);
    EXPECT_TRUE(dynamic.IsContentsLost());
    EXPECT_EQ(managed.GetBuffer(), kept);
    EXPECT_FALSE(managed.IsContentsLost());
    dynamic.Fill(data.data(), 4);
    EXPECT_FALSE(dynamic.IsContentsLost());
}

TEST_F(VertexBufferTest, FailedCreationIsRetriedAndDrawsNothingMeanwhile) {
    cVertexBuffer vb(kFvf, nullptr, 0);
    cIndexBuffer indices;
    hl::FailObjectCreation(true);
    // Creation fails without an error to the caller: the wrapper just has no buffer, and Lock
    // returns null.
    vb.SetCount(4);
    indices.SetCount(6);
    EXPECT_EQ(vb.GetBuffer(), nullptr);
    EXPECT_EQ(indices.GetBuffer(), nullptr);
    EXPECT_EQ(vb.Lock(0, 0), nullptr);
    EXPECT_EQ(indices.Lock(0, 0), nullptr);
    vb.Apply();
    indices.Apply();
    // Clears the records just before the draw, so that the loop below looks only at what this draw
    // sent.
    hl::ClearGpuRecords();
    cGraphics::DrawIndexedTriangles(4, 2);
    for (const hl::sGpuRecord& record : hl::GetGpuRecords())
        EXPECT_NE(record.call, hl::eGpuCall::DrawIndexed);
    // Takes the reports gathered during the failed phase and drops them unchecked.
    cGraphics::s_device->TakeMisuseReports();

    hl::FailObjectCreation(false);
    // The counts are the same as in the failed attempt. SetCount must still try again, because
    // what counts is that there is no buffer, not that the count is unchanged.
    vb.SetCount(4);
    indices.SetCount(6);
    ASSERT_NE(vb.GetBuffer(), nullptr);
    ASSERT_NE(indices.GetBuffer(), nullptr);
    vb.Apply();
    indices.Apply();
    EXPECT_EQ(State().vertexBuffer, vb.GetBuffer());
    EXPECT_EQ(State().indexBuffer, indices.GetBuffer());
}

TEST_F(VertexBufferTest, ElementOffsetsOfFlagAndDeclaredFormats) {
    // The order and gaps differ from what flags would give: a single float at 16 pushes the first
    // texture set to 20, and the normal comes after it. The 0xFF entry ends the list.
    const sVertexElement declared[] = {
        {0, 0, kElemFloat3, 0, kUsePosition, 0}, {0, 12, kElemColor, 0, kUseColor, 0},
        {0, 16, kElemFloat1, 0, kUseBlendWeight, 0}, {0, 20, kElemFloat2, 0, kUseTexCoord, 0},
        {0, 28, kElemFloat3, 0, kUseNormal, 0},     {0, 40, kElemFloat2, 0, kUseTexCoord, 1},
        {0xFF, 0, kElemUnused, 0, 0, 0},
    };
    struct sCase {
        uint32_t fvf;
        uint32_t what;
        uint32_t offset;
    };
    // Tex(n) asks for the nth texture set, so Tex(2) is absent from a format with one set. With
    // position, normal and two sets, the second lies at 12 + 12 + 8 = 32; specular follows
    // position, normal and diffuse at 12 + 12 + 4 = 28.
    const sCase cases[] = {
        {kFvf, fvf::kXyz, 0},
        {kFvf, fvf::kDiffuse, 12},
        {kFvf, fvf::Tex(1), 16},
        {kFvf, fvf::kNormal, cVertexBuffer::kAbsent},
        {kFvf, fvf::Tex(2), cVertexBuffer::kAbsent},
        {fvf::kXyz | fvf::kNormal | fvf::Tex(2), fvf::Tex(2), 32},
        {fvf::kXyz | fvf::kNormal | fvf::kDiffuse | fvf::kSpecular | fvf::Tex(1), fvf::kSpecular, 28},
        {cVertexBuffer::kDeclared, fvf::kXyz, 0},
        {cVertexBuffer::kDeclared, fvf::kDiffuse, 12},
        {cVertexBuffer::kDeclared, fvf::Tex(1), 20}, // after a colour and a single float
        {cVertexBuffer::kDeclared, fvf::kNormal, 28},
        {cVertexBuffer::kDeclared, fvf::Tex(2), 40},
        {cVertexBuffer::kDeclared, fvf::Tex(3), cVertexBuffer::kAbsent},
        {cVertexBuffer::kDeclared, fvf::kSpecular, cVertexBuffer::kAbsent},
    };
    for (const sCase& c : cases) {
        // The declaration is passed for the flag formats too, and must be ignored there: kFvf has
        // no normal, although the declaration has one at 28.
        cVertexBuffer vb(c.fvf, declared, 7);
        EXPECT_EQ(vb.GetElementOffset(c.what), c.offset) << std::hex << c.fvf << " asked " << c.what;
    }
    cVertexBuffer vb(cVertexBuffer::kDeclared, declared, 7);
    // The last element starts at 40 and holds two floats, which gives 48 bytes.
    EXPECT_EQ(vb.GetStride(), 48u);
    vb.SetCount(2);
    vb.Apply();
    ASSERT_NE(State().layout, nullptr);
    // Seven entries went in; the end marker is not kept as an element.
    EXPECT_EQ(State().layout->GetElements().size(), 6u);
    EXPECT_EQ(State().layout->GetStride(), 48u);
}

TEST_F(VertexBufferTest, DeclarationsTheDeviceCannotDrawAreRefusedWithALogLine) {
    struct sCase {
        const char* name;
        sVertexElement element;
        bool drawable;
    };
    // Each element is paired with a plain position at offset 0, so it alone decides the outcome.
    // "tessellation" differs from a drawable texture set only in its method of 1, and "second
    // position" repeats a usage and index already taken.
    const sCase cases[] = {
        {"texture set 7", {0, 12, kElemFloat2, 0, kUseTexCoord, 7}, true},
        {"tangent", {0, 12, kElemFloat3, 0, kUseTangent, 0}, true},
        {"binormal", {0, 12, kElemShort4N, 0, kUseBinormal, 0}, true},
        {"point size", {0, 12, kElemFloat1, 0, kUsePointSize, 0}, true},
        {"half floats", {0, 12, kElemFloat16x4, 0, kUseTexCoord, 0}, true},
        {"specular", {0, 12, kElemColor, 0, kUseColor, 1}, true},
        {"second stream", {1, 0, kElemFloat2, 0, kUseTexCoord, 0}, false},
        {"texture set 8", {0, 12, kElemFloat2, 0, kUseTexCoord, 8}, false},
        {"fog", {0, 12, kElemFloat1, 0, kUseFog, 0}, false},
        {"transformed position", {0, 12, kElemFloat4, 0, kUsePositionT, 0}, false},
        {"unknown type", {0, 12, 40, 0, kUseTexCoord, 0}, false},
        {"tessellation", {0, 12, kElemFloat2, 1, kUseTexCoord, 0}, false},
        {"second position", {0, 12, kElemFloat3, 0, kUsePosition, 0}, false},
    };
    for (const sCase& c : cases) {
        const sVertexElement elements[] = {{0, 0, kElemFloat3, 0, kUsePosition, 0}, c.element};
        ::testing::internal::CaptureStderr();
        // Built while stderr is captured, because the refusal is logged during construction.
        cVertexBuffer vb(cVertexBuffer::kDeclared, elements, 2);
        std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(log.find("Vertex declaration refused") == std::string::npos, c.drawable) << c.name << log;
        EXPECT_EQ(vb.GetLayout() != nullptr, c.drawable) << c.name;
        vb.SetCount(3);
        vb.Apply();
        // A refused declaration must leave the device without a layout after Apply, even with a
        // vertex count set.
        EXPECT_EQ(State().layout != nullptr, c.drawable) << c.name;
        vb.SetFormat(kFvf, nullptr, 0);
        // The next row's wrapper may take the same stack address, and a stale pointer here could
        // make its Apply be skipped.
        cGraphics::s_currentVertexBuffer = nullptr;
    }
}

} // namespace
