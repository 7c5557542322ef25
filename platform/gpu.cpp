/*
 * Implements the backend-independent half of the GPU device: it checks what the engine asks for,
 * keeps the current drawing state and CPU copies of contents, and passes accepted work to hooks
 * such as OnDraw, OnClear and OnUniform. Setters store into m_state and raise dirty bits that say
 * which groups changed. Objects are reference counted: the last Release moves one from the live
 * set to a queue, and CollectReleased later tells the backend and frees or keeps it. The device
 * mutex guards the live set, that queue and the misuse reports, while m_state and the dirty bits
 * are used without a lock. Reset must unbind and release the old surfaces before it makes new
 * ones.
 */
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "platform/gpu_base.h"
#include "platform/platform.h"

namespace platform {

namespace {

// Ids start at 1, so the 0 that Describe prints for a null object never looks like the first real
// one.
std::atomic<uint32_t> g_nextObjectId{1};

// Builds the text of a misuse report, such as "draw past the end of vertex buffer #12". Text
// longer than 95 characters is cut off by snprintf.
std::string Describe(const cGpuObject* object, const char* what) {
    char text[96];
    std::snprintf(text, sizeof(text), "%s #%u", what, object ? object->GetId() : 0u);
    return text;
}

} // namespace

// ---- Formats and layouts ----

bool IsCompressedFormat(eGpuFormat format) {
    return format == eGpuFormat::Dxt1 || format == eGpuFormat::Dxt3;
}

// Bytes in one stored row, without padding: an R8G8B8 row of 5 pixels takes 15 bytes. For the
// compressed formats a row is a row of 4x4 blocks and a partial block counts as whole, so a width
// of 10 gives 3 blocks, which is 24 bytes for Dxt1 and 48 for Dxt3. Unknown gives 0.
uint32_t GetFormatPitch(eGpuFormat format, uint32_t width) {
    switch (format) {
    case eGpuFormat::R8G8B8:
        return width * 3;
    case eGpuFormat::A8R8G8B8:
    case eGpuFormat::X8R8G8B8:
    case eGpuFormat::D24S8:
        return width * 4;
    case eGpuFormat::R5G6B5:
    case eGpuFormat::A1R5G5B5:
    case eGpuFormat::X1R5G5B5:
    case eGpuFormat::A4R4G4B4:
    case eGpuFormat::V8U8:
        return width * 2;
    case eGpuFormat::Dxt1:
        return ((width + 3) / 4) * 8;
    case eGpuFormat::Dxt3:
        return ((width + 3) / 4) * 16;
    case eGpuFormat::Unknown:
        break;
    }
    return 0;
}

// Counts stored rows, not pixel rows: a compressed texture 10 pixels high has 3. Texture locks and
// dirty spans are measured in these rows.
uint32_t GetFormatRows(eGpuFormat format, uint32_t height) {
    return IsCompressedFormat(format) ? (height + 3) / 4 : height;
}

// Adds up the size of one vertex from its flags. Position xyz (12) with a normal (12) and one set
// of two floats (8) gives 32 bytes. The result must agree with the offsets that GetFvfElements
// hands out for the same flags.
uint32_t GetFvfStride(uint32_t flags) {
    uint32_t size = 0;
    // The position kind is a value in these three bits, not three separate flags. From 0x006 on,
    // each step of 2 adds one more float after xyz.
    switch (flags & 0x00E) {
    case 0x002: // xyz
        size = 12;
        break;
    case 0x004: // xyz + rhw
    case 0x006: // xyz + 1 blend weight
        size = 16;
        break;
    case 0x008:
        size = 20;
        break;
    case 0x00A:
        size = 24;
        break;
    case 0x00C:
        size = 28;
        break;
    case 0x00E:
        size = 32;
        break;
    }
    if (flags & fvf::kNormal)
        size += 12;
    if (flags & fvf::kPointSize)
        size += 4;
    if (flags & fvf::kDiffuse)
        size += 4;
    if (flags & fvf::kSpecular)
        size += 4;
    uint32_t sets = (flags & fvf::kTexCountMask) >> fvf::kTexCountShift;
    for (uint32_t i = 0; i < sets && i < 8; ++i) {
        // Each coordinate set has a two-bit code from bit 16 upwards, and the codes are not in
        // order of size: 0 is two floats, 1 is three, 2 is four and 3 is a single float. Set 1 is
        // read from bits 18 and 19.
        static const uint32_t kSetBytes[4] = {8, 12, 16, 4};
        size += kSetBytes[(flags >> (16 + 2 * i)) & 3];
    }
    return size;
}

// Returns 0 for a type it does not list, which CheckLayout relies on to reject unknown types.
uint32_t GetElementSize(uint8_t type) {
    switch (type) {
    case kElemFloat1:
    case kElemColor:
    case kElemUByte4:
    case kElemShort2:
    case kElemUByte4N:
    case kElemShort2N:
    case kElemUShort2N:
    case kElemUDec3:
    case kElemDec3N:
    case kElemFloat16x2:
        return 4;
    case kElemFloat2:
    case kElemShort4:
    case kElemShort4N:
    case kElemUShort4N:
    case kElemFloat16x4:
        return 8;
    case kElemFloat3:
        return 12;
    case kElemFloat4:
        return 16;
    }
    return 0;
}

// Turns vertex flags into a list of elements. The order of the add calls is the order of the
// fields in memory, because each call places its element at the running offset and then moves that
// offset on.
std::vector<sVertexElement> GetFvfElements(uint32_t flags) {
    std::vector<sVertexElement> out;
    uint16_t offset = 0;
    auto add = [&](uint8_t type, uint8_t usage, uint8_t index) {
        sVertexElement e;
        e.offset = offset;
        e.type = type;
        e.usage = usage;
        e.usageIndex = index;
        out.push_back(e);
        offset = static_cast<uint16_t>(offset + GetElementSize(type));
    };
    uint32_t position = flags & 0x00E;
    // The xyz + rhw form is one element of four floats. The other forms are three floats, with
    // blend weights after them where the code asks for any.
    if (position == 0x004) {
        add(kElemFloat4, kUsePosition, 0);
    } else if (position != 0) {
        add(kElemFloat3, kUsePosition, 0);
        if (position >= 0x006) {
            // For example 0x006 gives (6 - 4) / 2 = 1 weight and 0x00E gives 5.
            uint32_t weights = (position - 0x004) / 2; // 1..5 extra floats
            static const uint8_t kTypes[5] = {kElemFloat1, kElemFloat2, kElemFloat3, kElemFloat4,
                                              kElemFloat4};
            add(kTypes[std::min<uint32_t>(weights, 5) - 1], kUseBlendWeight, 0);
            // Five weights do not fit one element, so only four are described and the fifth float
            // is stepped over. The next field then starts at 12 + 16 + 4 = 32, as GetFvfStride
            // counts it.
            if (weights == 5)
                offset = static_cast<uint16_t>(offset + 4);
        }
    }
    if (flags & fvf::kNormal)
        add(kElemFloat3, kUseNormal, 0);
    if (flags & fvf::kPointSize)
        add(kElemFloat1, kUsePointSize, 0);
    if (flags & fvf::kDiffuse)
        add(kElemColor, kUseColor, 0);
    if (flags & fvf::kSpecular)
        add(kElemColor, kUseColor, 1);
    // Sets beyond what the device reads get no element. They come last in the vertex, so leaving
    // them out shifts no other offset.
    uint32_t sets = std::min<uint32_t>((flags & fvf::kTexCountMask) >> fvf::kTexCountShift, kGpuTexCoordSets);
    for (uint32_t i = 0; i < sets; ++i) {
        static const uint8_t kSetTypes[4] = {kElemFloat2, kElemFloat3, kElemFloat4, kElemFloat1};
        add(kSetTypes[(flags >> (16 + 2 * i)) & 3], kUseTexCoord, static_cast<uint8_t>(i));
    }
    return out;
}

// Copies elements up to the end marker, which is stream 0xFF or an unused type. The count is an
// upper limit, so a list without a marker ends there, and a null pointer gives an empty list.
std::vector<sVertexElement> TakeElements(const sVertexElement* elements, uint32_t count) {
    std::vector<sVertexElement> list;
    for (uint32_t i = 0; elements && i < count; ++i) {
        if (elements[i].stream == 0xFF || elements[i].type == kElemUnused)
            break;
        list.push_back(elements[i]);
    }
    return list;
}

// Returns an empty string for a usable layout, otherwise a description of the first element that
// fails. An empty list passes.
std::string CheckLayout(const std::vector<sVertexElement>& elements) {
    uint32_t seen[16] = {}; // per usage, a bit per usage index
    for (size_t i = 0; i < elements.size(); ++i) {
        const sVertexElement& e = elements[i];
        // Stays 0 for a usage the switch does not name, which the first test below turns into a
        // refusal.
        uint32_t indices = 0; // how many usage indices the device reads for this usage
        switch (e.usage) {
        case kUsePosition:
        case kUseNormal:
        case kUseTangent:
        case kUseBinormal:
        case kUseBlendWeight:
        case kUseBlendIndices:
        case kUsePointSize:
            indices = 1;
            break;
        case kUseColor:
            indices = 2;
            break;
        case kUseTexCoord:
            indices = kGpuTexCoordSets;
            break;
        }
        const char* problem = nullptr;
        // The order of these tests matters: the seen table is indexed by usage, and shifted by
        // usage index, only after both are known to be within what the switch allows.
        if (indices == 0)
            problem = "a usage the device does not read";
        else if (e.stream != 0)
            problem = "a stream other than 0";
        else if (e.method != 0)
            problem = "a tessellation method";
        else if (GetElementSize(e.type) == 0)
            problem = "an unknown type";
        else if (e.usageIndex >= indices)
            problem = "a usage index beyond what the device reads";
        else if (seen[e.usage] & (1u << e.usageIndex))
            problem = "a usage given twice";
        if (problem) {
            char text[160];
            std::snprintf(text, sizeof(text), "element %u (stream %u, offset %u, type %u, usage %u index %u) has %s",
                          static_cast<unsigned>(i), e.stream, e.offset, e.type, e.usage, e.usageIndex, problem);
            return text;
        }
        seen[e.usage] |= 1u << e.usageIndex;
    }
    return std::string();
}

// Compares bits, not values: 0.0 and -0.0 count as different. For SetTransform such a difference
// costs no more than marking an equal matrix dirty.
bool sGpuMatrix::operator==(const sGpuMatrix& o) const {
    return std::memcmp(m, o.m, sizeof(m)) == 0;
}

// The state of a fresh device, as the engine's drawing code assumes it.
void sGpuState::SetDefaults(bool depth) {
    *this = sGpuState();
    // States not listed below start at 0.
    std::fill(std::begin(render), std::end(render), 0u);
    // Depth testing starts on only when the device has a depth surface of its own.
    render[kRsDepthEnable] = depth ? 1 : 0;
    render[kRsDepthWrite] = 1;
    render[kRsDepthFunc] = kCmpLessEqual;
    render[kRsCullMode] = kCullCounterClockwise;
    render[kRsLighting] = 1;
    render[kRsAmbient] = 0;
    render[kRsDiffuseMaterialSource] = kSourceColor1;
    render[kRsAmbientMaterialSource] = kSourceMaterial;
    render[kRsColorVertex] = 1;
    render[kRsSrcBlend] = kBlendOne;
    render[kRsDestBlend] = kBlendZero;
    render[kRsBlendOp] = kOpAdd;
    render[kRsSrcBlendAlpha] = kBlendOne;
    render[kRsDestBlendAlpha] = kBlendZero;
    render[kRsBlendOpAlpha] = kOpAdd;
    render[kRsAlphaFunc] = kCmpAlways;
    render[kRsTextureFactor] = 0xFFFFFFFF;
    // One bit for each of the four colour channels, so all of them are written.
    render[kRsColorWriteEnable] = 0xF;
    for (uint32_t s = 0; s < kGpuStages; ++s) {
        // Only stage 0 is active at first: it multiplies the texture with the current colour and
        // takes alpha from the texture. The later stages are off until the engine sets them.
        stage[s][kTsColorOp] = s == 0 ? kStageModulate : kStageDisable;
        stage[s][kTsColorArg1] = kArgTexture;
        stage[s][kTsColorArg2] = kArgCurrent;
        stage[s][kTsAlphaOp] = s == 0 ? kStageSelectArg1 : kStageDisable;
        stage[s][kTsAlphaArg1] = kArgTexture;
        stage[s][kTsAlphaArg2] = kArgCurrent;
        // Each stage reads the coordinate set of its own number.
        stage[s][kTsTexCoordIndex] = s;
        stage[s][kTsTransformFlags] = kTexTransformOff;
        sampler[s][kSsMinFilter] = kFilterPoint;
        sampler[s][kSsMagFilter] = kFilterPoint;
        sampler[s][kSsMipFilter] = kFilterNone;
        sampler[s][kSsMaxAnisotropy] = 1;
        textures[s] = nullptr;
    }
    for (uint32_t i = 0; i < kGpuLights; ++i)
        lightEnabled[i] = false;
    material.diffuse = sGpuColor{1, 1, 1, 1};
    for (auto& plane : clipPlanes)
        std::fill(std::begin(plane), std::end(plane), 0.0f);
}

// ---- Objects ----

cGpuObject::cGpuObject(cGpuDevice* device, eGpuPool pool)
    : m_device(device), m_pool(pool), m_id(g_nextObjectId.fetch_add(1)) {}

// Lowers the count with a compare-and-swap loop, so it never drops below zero even when threads
// release at once. A count of 2 becomes 1 and nothing more happens; a count of 1 becomes 0 and the
// object goes to Destroy.
uint32_t cGpuObject::Release() {
    uint32_t before = m_refs.load();
    while (before > 0 && !m_refs.compare_exchange_weak(before, before - 1)) {
    }
    if (before <= 1)
        m_device->Destroy(this); // also reports a release past zero
    // Uses the local copy, because Destroy may have deleted the device and this object with it.
    return before > 0 ? before - 1 : 0;
}

// Sets up zeroed staging memory, all of it dirty so that the first upload covers everything. A
// unit is what the dirty span counts in: bytes for buffers, stored rows for textures. It takes no
// lock and is meant for constructors, before the object is shared.
void cGpuStaging::InitStaging(size_t bytes, uint32_t units) {
    m_data.assign(bytes, 0);
    m_units = units;
    m_dirty = sDirtySpan();
    m_dirty.Add(0, units);
    m_hasDirty.store(units > 0);
}

// Same, but takes over the caller's bytes instead of copying them.
void cGpuStaging::InitStaging(std::vector<uint8_t>&& contents, uint32_t units) {
    m_data = std::move(contents);
    m_units = units;
    m_dirty = sDirtySpan();
    m_dirty.Add(0, units);
    m_hasDirty.store(units > 0);
}

// Gives the memory up for good: with the dropped size at 0, RestoreStaging will not bring it back.
void cGpuStaging::DropStaging() {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Swapping with an empty vector frees the memory, which clear() would not do.
    std::vector<uint8_t>().swap(m_data);
    m_droppedBytes = 0;
    m_units = 0;
    m_dirty = sDirtySpan();
    m_hasDirty.store(false, std::memory_order_release);
}

// Frees staging whose contents have been marked clean, but remembers its size so that a later lock
// can allocate it again.
bool cGpuStaging::DropUploadedStaging() {
    std::lock_guard<std::mutex> lock(m_mutex);
    // While locked, the caller holds a pointer into this memory, and while dirty it still holds
    // data that has not been uploaded.
    if (m_locked || m_hasDirty.load(std::memory_order_acquire) || m_data.empty())
        return false;
    m_droppedBytes = m_data.size();
    std::vector<uint8_t>().swap(m_data);
    return true;
}

// Allocates staging again after DropUploadedStaging. The old contents do not return, the bytes are
// zero. The dirty span is left alone, so only the rows written next become dirty.
bool cGpuStaging::RestoreStaging() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_droppedBytes == 0 || !m_data.empty())
        return false;
    m_data.assign(m_droppedBytes, 0);
    m_droppedBytes = 0;
    return true;
}

sDirtySpan cGpuStaging::GetDirtySpan() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_dirty;
}

void cGpuStaging::MarkAllDirty() {
    std::lock_guard<std::mutex> lock(m_mutex);
    // No units means there is no staging, as for render targets, and so nothing to upload.
    if (m_units == 0)
        return;
    m_dirty.Add(0, m_units);
    m_hasDirty.store(true, std::memory_order_release);
}

// Clears the span and its flag under one lock so that they agree. The range of a write still open
// is held in m_locking and is added only by its EndWrite.
void cGpuStaging::MarkClean() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_dirty = sDirtySpan();
    m_hasDirty.store(false, std::memory_order_release);
}

// Opens the single write an object may have at a time and returns false if one is open already.
// The range waits in m_locking rather than going into the dirty span, so a range still being
// written is not offered for upload.
bool cGpuStaging::BeginWrite(uint32_t begin, uint32_t end) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_locked)
        return false;
    m_locked = true;
    m_locking = sDirtySpan();
    m_locking.Add(begin, end);
    return true;
}

// Returns false when no write was open, so that a stray Unlock marks nothing dirty.
bool cGpuStaging::EndWrite() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_locked)
        return false;
    m_locked = false;
    m_dirty.Add(m_locking.begin, m_locking.end);
    m_hasDirty.store(true, std::memory_order_release);
    return true;
}

cGpuBuffer::cGpuBuffer(cGpuDevice* device, eGpuPool pool, bool index, uint32_t size)
    : cGpuObject(device, pool), m_index(index), m_size(size) {
    // One unit per byte, so dirty spans of a buffer are byte ranges.
    InitStaging(size, size);
}

// Returns a pointer into staging at the given offset, or null with a misuse report. A size of 0
// means the rest of the buffer: offset 100 in 256 bytes locks 156. The pointer may be used until
// Unlock.
void* cGpuBuffer::Lock(uint32_t offset, uint32_t size) {
    auto* base = static_cast<cGpuDeviceBase*>(m_device);
    if (IsReleased()) {
        base->ReportMisuse(Describe(this, "lock of released buffer"));
        return nullptr;
    }
    if (size == 0 && offset <= m_size)
        size = m_size - offset;
    // Subtracting keeps the test right for huge sizes: offset 10 with size 0xFFFFFFFF would wrap
    // to 9 if added. An offset equal to the buffer's size counts as outside.
    bool inside = offset < m_size && size <= m_size - offset;
    // BeginWrite runs only for a range that fits, so a refused range never leaves the buffer
    // locked.
    bool locked = inside && !BeginWrite(offset, offset + size);
    if (inside && !locked)
        return m_data.data() + offset;
    char text[128];
    std::snprintf(text, sizeof(text), "buffer #%u lock of %u bytes at %u outside %u bytes%s", m_id, size, offset,
                  m_size, locked ? " (already locked)" : "");
    base->ReportMisuse(text);
    return nullptr;
}

void cGpuBuffer::Unlock() {
    // A new version makes the answers cached by GetIndexRange stale. An Unlock without a lock
    // changes nothing and leaves them valid.
    if (EndWrite())
        m_version.fetch_add(1);
}

// Finds the lowest and highest 16-bit index in a range, so that a draw can be checked against its
// vertex buffer. It keeps the extremes of each block of 256 indices and reads single indices only
// at the ragged ends. Returns false while the buffer is locked. An empty range gives 0xFFFF and 0.
bool cGpuBuffer::GetIndexRange(uint32_t first, uint32_t count, uint32_t& lowest, uint32_t& highest) {
    constexpr uint32_t kBlock = 256;
    // Draws repeat their range (a batch, a mesh): the last answer stands while the contents do.
    if (m_lastQuery.version == m_version.load() && m_lastQuery.first == first && m_lastQuery.count == count) {
        lowest = m_lastQuery.lowest;
        highest = m_lastQuery.highest;
        return true;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    // The contents may be half written until Unlock.
    if (m_locked)
        return false;
    const uint16_t* indices = reinterpret_cast<const uint16_t*>(m_data.data());
    uint32_t total = m_size / 2;
    uint32_t version = m_version.load();
    // The block table is rebuilt in full, but only on the first query after the contents changed.
    if (m_blockVersion != version) {
        // Rounds up so that a partial last block has an entry: 600 indices need 3. The starting
        // pair loses to any index under min and max.
        m_blockRange.assign((total + kBlock - 1) / kBlock, {0xFFFF, 0});
        for (uint32_t i = 0; i < total; ++i) {
            auto& block = m_blockRange[i / kBlock];
            block.first = std::min(block.first, indices[i]);
            block.second = std::max(block.second, indices[i]);
        }
        m_blockVersion = version;
    }
    // Added in 64 bits so that the sum cannot wrap, then cut to the indices that exist.
    uint32_t end = static_cast<uint32_t>(std::min<uint64_t>(uint64_t(first) + count, total));
    lowest = 0xFFFF;
    highest = 0;
    auto take = [&](uint32_t lo, uint32_t hi) {
        lowest = std::min(lowest, lo);
        highest = std::max(highest, hi);
    };
    // With first 300 and end 1000, the first loop reads 300 to 511 one by one, the second takes
    // the block 512 to 767 from the table, and the last reads 768 to 999, since that block reaches
    // past the end.
    uint32_t i = first;
    for (; i < end && i % kBlock != 0; ++i)
        take(indices[i], indices[i]);
    for (; i + kBlock <= end; i += kBlock)
        take(m_blockRange[i / kBlock].first, m_blockRange[i / kBlock].second);
    for (; i < end; ++i)
        take(indices[i], indices[i]);
    // Stored with the version read under the lock, so the next Unlock makes this answer stale.
    m_lastQuery = sIndexQuery{version, first, count, lowest, highest};
    return true;
}

cGpuTexture::cGpuTexture(cGpuDevice* device, eGpuPool pool, uint32_t width, uint32_t height,
                         eGpuFormat format, bool renderTarget, bool backBuffer, std::vector<uint8_t>* contents)
    : cGpuObject(device, pool), m_width(width), m_height(height), m_format(format),
      m_renderTarget(renderTarget), m_backBuffer(backBuffer) {
    // Render targets and depth-stencil surfaces keep their pixels on the GPU only.
    if (renderTarget || format == eGpuFormat::D24S8)
        return;
    // The size of the contents is not checked here; CreateTextureFrom compares it with the format
    // before it constructs the texture.
    if (contents)
        InitStaging(std::move(*contents), GetRows());
    else
        InitStaging(static_cast<size_t>(GetPitch()) * GetRows(), GetRows());
}

// Locks stored rows and returns where they begin. For compressed formats these are block rows, so
// row 2 covers pixel rows 8 to 11. A row count of 0 means all rows from the first one on. On
// failure the returned rect is left as constructed and a report is made.
sLockedRect cGpuTexture::Lock(uint32_t firstRow, uint32_t rowCount) {
    sLockedRect rect;
    uint32_t rows = GetRows();
    if (rowCount == 0 && firstRow < rows)
        rowCount = rows - firstRow;
    const char* problem = nullptr;
    // Must come before the test for empty data: a texture whose staging was dropped after upload
    // would otherwise be taken for a GPU-only surface.
    if (!IsReleased())
        RestoreStaging();
    // BeginWrite comes last in this chain because it takes the lock, which an earlier refusal
    // would leave held.
    if (IsReleased())
        problem = "lock of released texture";
    else if (m_data.empty())
        problem = "lock of a GPU-only surface";
    else if (firstRow >= rows || rowCount > rows - firstRow)
        problem = "lock of rows outside texture";
    else if (!BeginWrite(firstRow, firstRow + rowCount))
        problem = "second lock of texture";
    if (problem) {
        static_cast<cGpuDeviceBase*>(m_device)->ReportMisuse(Describe(this, problem));
        return rect;
    }
    rect.pitch = GetPitch();
    rect.bits = m_data.data() + static_cast<size_t>(firstRow) * rect.pitch;
    rect.rows = rowCount;
    return rect;
}

void cGpuTexture::Unlock() {
    EndWrite();
}

// The stride follows from the flags or, for a declared layout, from the element that ends furthest
// along: three floats at 0 and a colour at 12 give 16. Padding after the last element is not
// counted.
cGpuLayout::cGpuLayout(cGpuDevice* device, uint32_t fvf, std::vector<sVertexElement> elements)
    : cGpuObject(device, eGpuPool::Managed), m_fvf(fvf), m_elements(std::move(elements)), m_stride(0) {
    if (fvf != fvf::kDeclared) {
        m_stride = GetFvfStride(fvf);
    } else {
        for (const sVertexElement& e : m_elements)
            m_stride = std::max<uint32_t>(m_stride, e.offset + GetElementSize(e.type));
    }
}

// Only stores the two sources; nothing is compiled here.
cGpuProgram::cGpuProgram(cGpuDevice* device, std::string vertex, std::string fragment)
    : cGpuObject(device, eGpuPool::Managed), m_vertex(std::move(vertex)), m_fragment(std::move(fragment)) {}

// ---- Device base ----

cGpuDeviceBase::cGpuDeviceBase(const sGpuPresent& present, const sGpuCaps& caps)
    : m_present(present), m_caps(caps), m_owner(std::this_thread::get_id()) {
    // Sets plain state only. The back buffer and depth surface come from MakeSurfaces.
    m_state.SetDefaults(present.depthStencil);
}

cGpuDeviceBase::~cGpuDeviceBase() {
    // The backend's destructor has already run UnbindAll and freed its own objects.
    std::lock_guard<std::mutex> lock(m_mutex);
    // An object is in exactly one of these three containers, since Destroy and CollectReleased
    // move it from one to the next, so nothing is deleted twice. Deleting directly instead of
    // calling Release matters: Release could reach Destroy, which takes the mutex already held
    // here.
    for (cGpuObject* object : m_live)
        delete object;
    for (cGpuObject* object : m_releasedQueue)
        delete object;
    for (cGpuObject* object : m_kept)
        delete object;
    m_live.clear();
    m_releasedQueue.clear();
    m_kept.clear();
}

// The last step of creating an object. Until then the device does not know it, so a refused object
// can simply be deleted. Objects in the live set also keep a device alive after its owner has let
// go.
void cGpuDeviceBase::Register(cGpuObject* object) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_live.insert(object);
}

size_t cGpuDeviceBase::CountLiveObjects() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_live.size();
}

// Takes the device mutex, so it must not be called with that mutex held. Reset gathers its lines
// first for this reason, and Destroy adds to the list directly.
void cGpuDeviceBase::ReportMisuse(const std::string& text) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // A fault repeated every frame while nobody takes the reports must not grow without end.
    if (m_misuse.size() < kMisuseKept)
        m_misuse.push_back(text);
    else
        ++m_misuseDropped;
}

// Hands over the reports and starts afresh, with a closing line that counts the ones dropped.
std::vector<std::string> cGpuDeviceBase::TakeMisuseReports() {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<std::string> out;
    out.swap(m_misuse);
    if (m_misuseDropped)
        out.push_back(std::to_string(m_misuseDropped) + " more reports dropped");
    m_misuseDropped = 0;
    return out;
}

// Retires an object whose last reference has gone. It is only queued here, because the release may
// come at any time while the backend's side is dealt with in CollectReleased. If the owner has
// released the device already, the last object takes the device with it.
void cGpuDeviceBase::Destroy(cGpuObject* object) {
    bool last = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The exchange lets only the first caller pass; a further release of the same object ends
        // here as a report.
        if (object->m_released.exchange(true)) {
            m_misuse.push_back(Describe(object, "object released more often than referenced:"));
            return;
        }
        m_live.erase(object);
        m_releasedQueue.push_back(object);
        last = m_orphaned && m_live.empty();
    }
    // The decision is made under the lock but the deletion waits until the lock is gone, because
    // the mutex is part of the device.
    if (last)
        delete this;
}

// Called when the owner is done with the device. If objects are still referenced elsewhere the
// device stays, and Destroy deletes it along with the last of them.
void cGpuDeviceBase::Release() {
    Shutdown();
    OnOwnerRelease();
    bool unused = false;
    {
        // Setting the flag and reading the live set under one lock means that either this call or
        // the last Destroy deletes the device, never both and never neither.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_orphaned = true;
        unused = m_live.empty();
    }
    if (unused)
        delete this;
}

// Finishes off the released objects. The queue is swapped out so that the hooks and destructors
// run without the mutex; anything released meanwhile waits for the next call.
void cGpuDeviceBase::CollectReleased() {
    std::vector<cGpuObject*> queue;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        queue.swap(m_releasedQueue);
    }
    for (cGpuObject* object : queue) {
        // The backend is told first, while the object still has its contents.
        OnDestroy(object);
        if (KeepsReleasedObjects()) {
            // Kept only so that a later use can be reported: its contents would otherwise pile up with every
            // texture, buffer and program a long run loads and lets go.
            if (auto* texture = dynamic_cast<cGpuTexture*>(object)) {
                texture->DropStaging();
            } else if (auto* buffer = dynamic_cast<cGpuBuffer*>(object)) {
                buffer->DropStaging();
                // The table of index extremes is separate from the staging memory and has to be
                // freed on its own.
                std::vector<std::pair<uint16_t, uint16_t>>().swap(buffer->m_blockRange);
            } else if (auto* program = dynamic_cast<cGpuProgram*>(object)) {
                std::string().swap(program->m_vertex);
                std::string().swap(program->m_fragment);
                std::string().swap(program->errors);
                decltype(program->uniforms)().swap(program->uniforms);
            }
            std::lock_guard<std::mutex> lock(m_mutex);
            m_kept.push_back(object);
        } else {
            delete object;
        }
    }
}

// Null passes, because binding null means unbinding; callers that need an object test for null
// themselves. The released mark is read from the object itself, so this works only while the
// object still exists, queued or kept.
bool cGpuDeviceBase::CheckLive(const cGpuObject* object, const char* what) {
    if (object && object->IsReleased()) {
        ReportMisuse(Describe(object, what));
        return false;
    }
    return true;
}

// Replaces a reference held by the device. The slot already holds the new object when the old one
// is released, so the state never points at something just given up.
void cGpuDeviceBase::Bind(cGpuObject*& slot, cGpuObject* object) {
    if (slot == object)
        return;
    if (object)
        object->AddRef();
    cGpuObject* old = slot;
    slot = object;
    if (old)
        old->Release();
}

// Lets Bind work on slots of different types by viewing them as base pointers. This requires
// cGpuObject to sit at the very start of each bound type; another base placed ahead of it would
// shift the address.
template <typename T> static cGpuObject*& AsObjectSlot(T*& slot) {
    return reinterpret_cast<cGpuObject*&>(slot);
}

// Drops each reference that m_state holds. It raises no dirty bits; in Reset, MakeSurfaces sets
// them all afterwards.
void cGpuDeviceBase::UnbindAll() {
    for (uint32_t s = 0; s < kGpuStages; ++s)
        Bind(AsObjectSlot(m_state.textures[s]), nullptr);
    Bind(AsObjectSlot(m_state.vertexBuffer), nullptr);
    Bind(AsObjectSlot(m_state.indexBuffer), nullptr);
    Bind(AsObjectSlot(m_state.layout), nullptr);
    Bind(AsObjectSlot(m_state.renderTarget), nullptr);
    Bind(AsObjectSlot(m_state.depthStencil), nullptr);
    Bind(AsObjectSlot(m_state.program), nullptr);
}

// A snapshot taken under the lock. It adds no references, so it does not keep the objects alive.
std::vector<cGpuObject*> cGpuDeviceBase::LiveObjects() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return std::vector<cGpuObject*>(m_live.begin(), m_live.end());
}

// A surface is held both by the state and by the device, so both references must go before it
// reaches the queue that CollectReleased empties. Clearing the pointers means a second call does
// not release them again.
void cGpuDeviceBase::Shutdown() {
    UnbindAll();
    if (m_backBuffer)
        m_backBuffer->Release();
    if (m_autoDepth)
        m_autoDepth->Release();
    m_backBuffer = m_autoDepth = nullptr;
    CollectReleased();
}

// Creates the back buffer and, if asked for, the depth surface at the size in m_present, then
// binds them in a fresh state.
void cGpuDeviceBase::MakeSurfaces() {
    m_backBuffer = new cGpuTexture(this, eGpuPool::Default, m_present.width, m_present.height,
                                   eGpuFormat::A8R8G8B8, true, true);
    Register(m_backBuffer);
    m_autoDepth = nullptr;
    if (m_present.depthStencil) {
        m_autoDepth = new cGpuTexture(this, eGpuPool::Default, m_present.width, m_present.height,
                                      eGpuFormat::D24S8, false, true);
        Register(m_autoDepth);
    }
    // This overwrites the bound pointers without releasing them, so UnbindAll must have run
    // before.
    m_state.SetDefaults(m_present.depthStencil);
    // Binding adds a second reference besides the device's own, so a later change of render target
    // does not destroy the back buffer.
    Bind(AsObjectSlot(m_state.renderTarget), m_backBuffer);
    Bind(AsObjectSlot(m_state.depthStencil), m_autoDepth);
    m_state.viewport = sGpuViewport{0, 0, m_present.width, m_present.height, 0.0f, 1.0f};
    m_dirty = kDirtyAll;
}

// Rebuilds the surfaces for new settings. It is refused while an object of the default pool is
// still alive, and each such object is reported by name and id. Surfaces are made again on every
// path, so the device has a back buffer even after a failure.
uint32_t cGpuDeviceBase::Reset(const sGpuPresent& present) {
    UnbindAll();
    // The device's own references to its surfaces go with the old surfaces.
    if (m_backBuffer) {
        m_backBuffer->Release();
        m_backBuffer = nullptr;
    }
    if (m_autoDepth) {
        m_autoDepth->Release();
        m_autoDepth = nullptr;
    }
    // Lets the backend free its side of the old surfaces before OnReset runs.
    CollectReleased();
    std::vector<std::string> live;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (cGpuObject* object : m_live) {
            if (object->GetPool() == eGpuPool::Default)
                live.push_back(Describe(object, "default-pool object alive at reset:"));
        }
    }
    m_inScene = false;
    if (!live.empty()) {
        for (const std::string& line : live)
            ReportMisuse(line);
        // m_present has not changed, so the new surfaces have the old size.
        MakeSurfaces();
        return kGpuInvalidCall;
    }
    uint32_t result = OnReset(present);
    // The new settings are taken only on success; otherwise MakeSurfaces works from the previous
    // ones.
    if (result == kGpuOk)
        m_present = present;
    MakeSurfaces();
    return result;
}

uint32_t cGpuDeviceBase::BeginScene() {
    if (m_inScene) {
        ReportMisuse("BeginScene inside a scene");
        return kGpuInvalidCall;
    }
    m_inScene = true;
    // The regular moment for freeing: objects released since the last scene go here, before
    // anything is drawn.
    CollectReleased();
    return kGpuOk;
}

uint32_t cGpuDeviceBase::EndScene() {
    if (!m_inScene) {
        ReportMisuse("EndScene outside a scene");
        return kGpuInvalidCall;
    }
    m_inScene = false;
    return kGpuOk;
}

// Stores a state and marks only what depends on it. Setting the value already held costs nothing,
// so callers need not filter repeats.
void cGpuDeviceBase::SetRenderState(eRenderState state, uint32_t value) {
    if (state >= kRenderStateCount || m_state.render[state] == value)
        return;
    m_state.render[state] = value;
    switch (state) {
    case kRsLighting:
        m_dirty |= kDirtyLights | kDirtyKey;
        break;
    case kRsAmbient:
    case kRsDiffuseMaterialSource:
    case kRsAmbientMaterialSource:
    case kRsColorVertex:
    case kRsSpecularEnable:
    case kRsNormalizeNormals:
        m_dirty |= kDirtyLights;
        break;
    case kRsClipPlaneEnable:
        // Programs take the planes with the enabled ones only.
        m_dirty |= kDirtyRender | kDirtyKey | kDirtyClip;
        break;
    case kRsAlphaTestEnable:
    case kRsAlphaFunc:
        // The comparison is part of the shader key, while the reference value below is only a
        // number passed along, so changing it does not touch the key.
        m_dirty |= kDirtyFactor | kDirtyKey;
        break;
    case kRsAlphaRef:
    case kRsTextureFactor:
        m_dirty |= kDirtyFactor;
        break;
    case kRsIndexedVertexBlendEnable:
    case kRsVertexBlend:
        break; // no backend blends vertices (the caps say so)
    default:
        m_dirty |= kDirtyRender;
        break;
    }
}

void cGpuDeviceBase::SetStageState(uint32_t stage, eStageState state, uint32_t value) {
    if (stage >= kGpuStages || state >= kStageStateCount || m_state.stage[stage][state] == value)
        return;
    m_state.stage[stage][state] = value;
    m_dirty |= kDirtyStages | kDirtyKey;
    // These flags also decide how the texture matrices are applied, so those are marked as well.
    if (state == kTsTransformFlags)
        m_dirty |= kDirtyTexTransforms;
}

void cGpuDeviceBase::SetSamplerState(uint32_t stage, eSamplerState state, uint32_t value) {
    if (stage >= kGpuStages || state >= kSamplerStateCount || m_state.sampler[stage][state] == value)
        return;
    m_state.sampler[stage][state] = value;
    m_dirty |= kDirtySamplers;
}

// Picks the matrix a slot stands for and the dirty bits that go with it, then stores it if it
// differs. Slot kTransformTexture0 + 2 sets the matrix of stage 2.
void cGpuDeviceBase::SetTransform(uint32_t slot, const sGpuMatrix& m) {
    sGpuMatrix* target = nullptr;
    uint32_t dirty = kDirtyTransforms;
    if (slot == kTransformView) {
        target = &m_state.view;
    } else if (slot == kTransformProjection) {
        target = &m_state.projection;
    } else if (slot >= kTransformTexture0 && slot < kTransformTexture0 + kGpuStages) {
        target = &m_state.texture[slot - kTransformTexture0];
        dirty = kDirtyTexTransforms;
    } else if (slot == kTransformWorld) {
        target = &m_state.world;
    } else if (slot > kTransformWorld && slot < kTransformWorld + kGpuBlendMatrices) {
        // The plain world slot is caught above, so the first entry written here is blend[1].
        target = &m_state.blend[slot - kTransformWorld];
        dirty = 0; // kept for effects that read them; the fixed-function path does not blend
    } else {
        return; // blend matrices beyond what the engine uses: nothing draws with them
    }
    // Lights and clip planes are world-space uniforms: a new world matrix leaves them as they are.
    if (*target == m)
        return;
    *target = m;
    m_dirty |= dirty;
}

// Always marks the viewport dirty, without comparing. SetRenderTarget replaces the viewport, so
// set the target first.
void cGpuDeviceBase::SetViewport(const sGpuViewport& viewport) {
    m_state.viewport = viewport;
    m_dirty |= kDirtyViewport;
}

void cGpuDeviceBase::SetLight(uint32_t index, const sGpuLight& light) {
    if (index >= kGpuLights)
        return;
    m_state.lights[index] = light;
    m_dirty |= kDirtyLights;
}

void cGpuDeviceBase::EnableLight(uint32_t index, bool enable) {
    if (index >= kGpuLights)
        return;
    m_state.lightEnabled[index] = enable;
    m_dirty |= kDirtyLights;
}

// Shares its dirty bit with the lights, so a material change has the lighting values refreshed as
// a whole.
void cGpuDeviceBase::SetMaterial(const sGpuMaterial& material) {
    m_state.material = material;
    m_dirty |= kDirtyLights;
}

void cGpuDeviceBase::SetClipPlane(uint32_t index, const float plane[4]) {
    if (index >= kGpuClipPlanes)
        return;
    std::copy(plane, plane + 4, m_state.clipPlanes[index]);
    m_dirty |= kDirtyClip;
}

// A refused texture leaves the earlier binding in place. Null unbinds the stage.
void cGpuDeviceBase::SetTexture(uint32_t stage, cGpuTexture* texture) {
    if (stage >= kGpuStages || !CheckLive(texture, "bind of released texture"))
        return;
    if (texture && texture->IsDepthStencil()) {
        ReportMisuse(Describe(texture, "depth-stencil surface bound as texture"));
        return;
    }
    if (m_state.textures[stage] == texture)
        return;
    // Whether a stage samples at all is part of the fixed-function shader; which texture is not.
    if ((m_state.textures[stage] == nullptr) != (texture == nullptr))
        m_dirty |= kDirtyKey;
    // The test above must come first, as it compares the new texture with the one still bound.
    Bind(AsObjectSlot(m_state.textures[stage]), texture);
    m_dirty |= kDirtyTextures;
}

void cGpuDeviceBase::SetStreamSource(cGpuBuffer* buffer, uint32_t stride) {
    if (!CheckLive(buffer, "bind of released vertex buffer"))
        return;
    if (buffer && buffer->IsIndex()) {
        ReportMisuse(Describe(buffer, "index buffer bound as vertex buffer"));
        return;
    }
    // The stride is compared too: the same buffer read with another stride is a change.
    if (m_state.vertexBuffer == buffer && m_state.stride == stride)
        return;
    Bind(AsObjectSlot(m_state.vertexBuffer), buffer);
    m_state.stride = stride;
    m_dirty |= kDirtyStream;
}

void cGpuDeviceBase::SetIndices(cGpuBuffer* buffer) {
    if (!CheckLive(buffer, "bind of released index buffer"))
        return;
    if (buffer && !buffer->IsIndex()) {
        ReportMisuse(Describe(buffer, "vertex buffer bound as index buffer"));
        return;
    }
    if (m_state.indexBuffer == buffer)
        return;
    Bind(AsObjectSlot(m_state.indexBuffer), buffer);
    m_dirty |= kDirtyStream;
}

void cGpuDeviceBase::SetLayout(cGpuLayout* layout) {
    if (!CheckLive(layout, "bind of released layout") || m_state.layout == layout)
        return;
    Bind(AsObjectSlot(m_state.layout), layout);
    m_dirty |= kDirtyStream;
}

// Sets where drawing goes and resets the viewport to the whole target, even when the target is
// already bound. Null is refused, so a target cannot be unbound this way.
uint32_t cGpuDeviceBase::SetRenderTarget(cGpuTexture* target) {
    if (!target || !CheckLive(target, "released render target") || !target->IsRenderTarget()) {
        // CheckLive has already reported a released target, so only the wrong kind of texture is
        // reported here.
        if (target && !target->IsReleased())
            ReportMisuse(Describe(target, "texture without render-target use set as render target"));
        return kGpuInvalidCall;
    }
    Bind(AsObjectSlot(m_state.renderTarget), target);
    m_state.viewport = sGpuViewport{0, 0, target->GetWidth(), target->GetHeight(), 0.0f, 1.0f};
    m_dirty |= kDirtyTargets | kDirtyViewport;
    return kGpuOk;
}

// Null is accepted and means drawing without depth; Clear then leaves out depth and stencil.
void cGpuDeviceBase::SetDepthStencil(cGpuTexture* surface) {
    if (!CheckLive(surface, "released depth-stencil surface"))
        return;
    if (surface && !surface->IsDepthStencil()) {
        ReportMisuse(Describe(surface, "colour surface set as depth-stencil"));
        return;
    }
    Bind(AsObjectSlot(m_state.depthStencil), surface);
    m_dirty |= kDirtyTargets;
}

// This and the two getters below add a reference for the caller, who must release it. They return
// null when nothing is set.
cGpuTexture* cGpuDeviceBase::GetRenderTarget() {
    if (m_state.renderTarget)
        m_state.renderTarget->AddRef();
    return m_state.renderTarget;
}

cGpuTexture* cGpuDeviceBase::GetDepthStencil() {
    if (m_state.depthStencil)
        m_state.depthStencil->AddRef();
    return m_state.depthStencil;
}

cGpuTexture* cGpuDeviceBase::GetBackBuffer() {
    if (m_backBuffer)
        m_backBuffer->AddRef();
    return m_backBuffer;
}

void cGpuDeviceBase::SetProgram(cGpuProgram* program) {
    if (!CheckLive(program, "bind of released program") || m_state.program == program)
        return;
    Bind(AsObjectSlot(m_state.program), program);
    m_dirty |= kDirtyProgram;
}

// The value is kept by the program; the backend sends it on (OnUniform).
void cGpuDeviceBase::StoreUniform(const char* name, eGpuUniform type, const float* floats, const int32_t* ints,
                                  uint32_t count, uint32_t size) {
    // Values belong to the program bound at the time, so SetProgram has to come first; without a
    // program the value is dropped.
    cGpuProgram* program = m_state.program;
    if (!program || !name || count == 0)
        return;
    // The lookup uses a view, and an entry is made only for a name not seen before.
    auto found = program->uniforms.find(std::string_view(name));
    if (found == program->uniforms.end())
        found = program->uniforms.emplace(name, sGpuUniform()).first;
    sGpuUniform& uniform = found->second;
    uniform.type = type;
    uniform.count = count;
    // Floats are counted in elements of the given size: two matrices of 16 are 32 floats. Integers
    // always have one value per element. Both are copied, so the caller's array is not needed
    // afterwards.
    if (floats)
        uniform.floats.assign(floats, floats + size_t(count) * size);
    else
        uniform.ints.assign(ints, ints + count);
    OnUniform(program, found->first, uniform);
}

void cGpuDeviceBase::SetProgramVectors(const char* name, const float* values, uint32_t count) {
    // A null array becomes a count of 0, which StoreUniform ignores. The other array setters do
    // the same.
    StoreUniform(name, eGpuUniform::Vector, values, nullptr, values ? count : 0, 4);
}

void cGpuDeviceBase::SetProgramMatrix(const char* name, const sGpuMatrix& m) {
    StoreUniform(name, eGpuUniform::Matrix, m.m, nullptr, 1, 16);
}

void cGpuDeviceBase::SetProgramSampler(const char* name, uint32_t stage) {
    const int32_t value = static_cast<int32_t>(stage);
    // Passing the address of a local is fine because StoreUniform copies the value.
    StoreUniform(name, eGpuUniform::Int, nullptr, &value, 1, 1);
}

void cGpuDeviceBase::SetProgramFloats(const char* name, const float* values, uint32_t count) {
    StoreUniform(name, eGpuUniform::Float, values, nullptr, values ? count : 0, 1);
}

void cGpuDeviceBase::SetProgramInts(const char* name, const int32_t* values, uint32_t count) {
    StoreUniform(name, eGpuUniform::Int, nullptr, values, values ? count : 0, 1);
}

void cGpuDeviceBase::SetProgramMatrices(const char* name, const float* matrices, uint32_t count) {
    StoreUniform(name, eGpuUniform::Matrix, matrices, nullptr, matrices ? count : 0, 16);
}

void cGpuDeviceBase::Clear(uint32_t flags, uint32_t argb, float z, uint32_t stencil) {
    if (!CheckLive(m_state.renderTarget, "clear of released render target"))
        return;
    // Depth and stencil are dropped when no such surface is bound, while a colour clear in the
    // same call still goes through.
    if ((flags & (kClearDepth | kClearStencil)) && !m_state.depthStencil)
        flags &= ~(kClearDepth | kClearStencil);
    OnClear(flags, argb, z, stencil);
}

// Checks the whole vertex range before the backend sees the draw. A draw of no triangles is not a
// fault and returns quietly.
void cGpuDeviceBase::DrawTriangles(uint32_t startVertex, uint32_t triangleCount) {
    if (triangleCount == 0)
        return;
    if (!m_state.vertexBuffer || !m_state.layout) {
        ReportMisuse("draw without vertex buffer or layout");
        return;
    }
    // Worked out in 64 bits to avoid wrapping. Starting at vertex 3 with 2 triangles and a stride
    // of 32 needs (3 + 6) * 32 = 288 bytes.
    uint64_t end = (uint64_t(startVertex) + uint64_t(triangleCount) * 3) * m_state.stride;
    if (m_state.stride == 0 || end > m_state.vertexBuffer->GetSize()) {
        ReportMisuse(Describe(m_state.vertexBuffer, "draw past the end of vertex buffer"));
        return;
    }
    sDrawCall call;
    call.kind = eDrawKind::Triangles;
    call.startVertex = startVertex;
    call.triangleCount = triangleCount;
    OnDraw(call);
}

// Validates against the indices actually stored in the buffer. The given minIndex and vertexCount
// play no part in the checks and are only passed on.
void cGpuDeviceBase::DrawIndexedTriangles(int32_t baseVertex, uint32_t minIndex, uint32_t vertexCount,
                                          uint32_t startIndex, uint32_t triangleCount) {
    if (triangleCount == 0)
        return;
    if (!m_state.vertexBuffer || !m_state.layout || !m_state.indexBuffer) {
        ReportMisuse("indexed draw without vertex buffer, layout or index buffer");
        return;
    }
    // Indices take two bytes each: starting at 6 with 2 triangles needs (6 + 6) * 2 = 24 bytes.
    uint64_t indexEnd = (uint64_t(startIndex) + uint64_t(triangleCount) * 3) * 2;
    if (indexEnd > m_state.indexBuffer->GetSize()) {
        ReportMisuse(Describe(m_state.indexBuffer, "draw past the end of index buffer"));
        return;
    }
    // Indices that reach past the vertices would read foreign memory on some GPUs: refuse the draw.
    uint32_t vertices = m_state.stride ? m_state.vertexBuffer->GetSize() / m_state.stride : 0;
    uint32_t lowest = 0, highest = 0;
    // The size check above also ensures that triangleCount * 3 fits in 32 bits here.
    if (!m_state.indexBuffer->GetIndexRange(startIndex, triangleCount * 3, lowest, highest)) {
        ReportMisuse(Describe(m_state.indexBuffer, "draw from locked index buffer"));
        return;
    }
    // Signed 64-bit sums allow a negative base: with -4, a lowest index of 4 lands on vertex 0 and
    // passes, while 3 gives -1 and is refused. A stride of 0 leaves no vertices, and then every
    // draw fails this test.
    if (int64_t(highest) + baseVertex >= int64_t(vertices) || int64_t(lowest) + baseVertex < 0) {
        ReportMisuse(Describe(m_state.indexBuffer, "index past the end of the vertex buffer in"));
        return;
    }
    sDrawCall call;
    call.kind = eDrawKind::Indexed;
    call.baseVertex = baseVertex;
    call.minIndex = minIndex;
    call.vertexCount = vertexCount;
    call.startIndex = startIndex;
    call.triangleCount = triangleCount;
    OnDraw(call);
}

void cGpuDeviceBase::ColorFill(cGpuTexture* target, uint32_t argb) {
    if (!target || !CheckLive(target, "fill of released texture"))
        return;
    if (!target->IsRenderTarget()) {
        ReportMisuse(Describe(target, "fill of a texture that is no render target"));
        return;
    }
    OnColorFill(target, argb);
}

// A dynamic buffer goes into the default pool, so it must be released before Reset; the others
// survive one.
cGpuBuffer* cGpuDeviceBase::CreateVertexBuffer(uint32_t bytes, bool dynamic) {
    if (bytes == 0)
        return nullptr;
    auto* buffer = new cGpuBuffer(this, dynamic ? eGpuPool::Default : eGpuPool::Managed, false, bytes);
    // The backend may refuse the object. It is not registered yet, so deleting it directly leaves
    // no trace in the live set.
    if (!CanCreate(buffer)) {
        delete buffer;
        return nullptr;
    }
    Register(buffer);
    return buffer;
}

cGpuBuffer* cGpuDeviceBase::CreateIndexBuffer(uint32_t indexCount) {
    // The limit keeps the byte size in range: 1073741823 indices make 2147483646 bytes.
    if (indexCount == 0 || indexCount > 0x7FFFFFFF / 2)
        return nullptr;
    auto* buffer = new cGpuBuffer(this, eGpuPool::Managed, true, indexCount * 2);
    if (!CanCreate(buffer)) {
        delete buffer;
        return nullptr;
    }
    Register(buffer);
    return buffer;
}

cGpuLayout* cGpuDeviceBase::CreateLayout(uint32_t flags) {
    // This value marks layouts made from an element list, whose stride the constructor works out
    // differently.
    if (flags == fvf::kDeclared)
        return nullptr;
    auto* layout = new cGpuLayout(this, flags, GetFvfElements(flags));
    Register(layout);
    return layout;
}

cGpuLayout* cGpuDeviceBase::CreateLayout(const sVertexElement* elements, uint32_t count) {
    std::vector<sVertexElement> list = TakeElements(elements, count);
    // The reason for a refusal is not reported here; CheckLayout gives it as text to whoever calls
    // it with the same elements.
    if (!CheckLayout(list).empty())
        return nullptr;
    auto* layout = new cGpuLayout(this, fvf::kDeclared, std::move(list));
    Register(layout);
    return layout;
}

// Returns null for a size of 0 or above 16384 and for formats that cannot be sampled textures
// here. Depth surfaces have their own function below.
cGpuTexture* cGpuDeviceBase::CreateTexture(uint32_t width, uint32_t height, eGpuFormat format, eGpuPool pool,
                                           bool renderTarget) {
    if (width == 0 || height == 0 || width > 16384 || height > 16384 || format == eGpuFormat::Unknown ||
        format == eGpuFormat::D24S8)
        return nullptr;
    // Render targets exist in one pool and one format only, so like the device's own surfaces they
    // must be gone before a Reset.
    if (renderTarget && (pool != eGpuPool::Default || format != eGpuFormat::A8R8G8B8))
        return nullptr;
    auto* texture = new cGpuTexture(this, pool, width, height, format, renderTarget, false);
    if (!CanCreate(texture)) {
        delete texture;
        return nullptr;
    }
    Register(texture);
    return texture;
}

// Makes a texture from ready pixels, which must fill it exactly: a Dxt1 texture of 10 by 10 needs
// 24 * 3 = 72 bytes.
cGpuTexture* cGpuDeviceBase::CreateTextureFrom(uint32_t width, uint32_t height, eGpuFormat format, eGpuPool pool,
                                               std::vector<uint8_t>&& pixels) {
    if (width == 0 || height == 0 || width > 16384 || height > 16384 || format == eGpuFormat::Unknown ||
        format == eGpuFormat::D24S8 ||
        pixels.size() != size_t(GetFormatPitch(format, width)) * GetFormatRows(format, height))
        return nullptr;
    // Moved only after the checks, so a call refused by them leaves the caller's pixels as they
    // were. If CanCreate refuses afterwards, they are gone.
    std::vector<uint8_t> taken = std::move(pixels);
    auto* texture = new cGpuTexture(this, pool, width, height, format, false, false, &taken);
    if (!CanCreate(texture)) {
        delete texture;
        return nullptr;
    }
    Register(texture);
    return texture;
}

cGpuTexture* cGpuDeviceBase::CreateDepthStencil(uint32_t width, uint32_t height) {
    if (width == 0 || height == 0 || width > 16384 || height > 16384)
        return nullptr;
    // Lives in the default pool, so it too blocks a Reset while referenced.
    auto* surface = new cGpuTexture(this, eGpuPool::Default, width, height, eGpuFormat::D24S8, false, false);
    if (!CanCreate(surface)) {
        delete surface;
        return nullptr;
    }
    Register(surface);
    return surface;
}

// Unlike the buffers and textures, a program is registered without asking CanCreate, so this does
// not return null.
cGpuProgram* cGpuDeviceBase::CreateProgram(const std::string& vertexSource,
                                           const std::string& fragmentSource) {
    auto* program = new cGpuProgram(this, vertexSource, fragmentSource);
    Register(program);
    return program;
}

} // namespace platform

namespace platform {

cGpuSystem* CreateHeadlessGpuSystem();
cGpuSystem* CreateSdlGpuSystem();

// Chooses the backend at the moment of the call, so the headless setting must be settled before
// this runs.
cGpuSystem* CreateGpuSystem() {
    return IsHeadless() ? CreateHeadlessGpuSystem() : CreateSdlGpuSystem();
}

} // namespace platform
