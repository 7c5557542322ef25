/*
 * Turns the bytes of asset files into textures, bitmap fonts, shader effects and models, and frees
 * them again on unload or destruction. An image texture may be made in two steps: Load hands the
 * bytes to a decode worker, and the first GetTexture waits for the picture and builds the texture.
 * The pending job and its flag are the state those steps share, written under the decode lock. A
 * font gets its description from XML or from its binary form, and holds a reference to a texture
 * resource instead of owning a texture. Loads differ in strictness: an unreadable picture still
 * counts as loaded, a damaged effect or model does not.
 */
#include "source/directx/graphics_resources.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "source/binary_io.h"
#include "source/directx/material_controller.h"
#include "source/directx/model.h"
#include "source/directx/shader/shader_effect.h"
#include "source/directx/texture.h"
#include "source/directx/texture_decode.h"
#include "source/log.h"
#include "source/xml.h"
#include "sources/win32/memory_stream.h"

void RegisterGraphicsResourceTypes() {
    RegisterResourceType<cResourceTexture>("texture", {"bmp", "jpg", "png", "dds", "tga", "pvr"});
    RegisterResourceType<cResourceAlphaTexture>("alpha_texture", {"aimg"});
    RegisterResourceType<cFontResource>("font");
    RegisterResourceType<cFakeShaderResourceDX>("fx", {"fx"});
    RegisterResourceType<cFakeShaderResourceOGL>("glsl", {"glsl"});
    RegisterResourceType<cModelResource>("model", {"model"});
}

void RegisterShaderResourceType() {
    RegisterResourceType<cShaderResource>("fx");
}

// ---- Textures ----

cTextureResource::~cTextureResource() {
    DropDecoding();
    delete m_texture;
    m_texture = nullptr;
}

bool cTextureResource::Unload() {
    DropDecoding();
    delete m_texture;
    m_texture = nullptr;
    return true;
}

// Runs on whichever thread asks for the texture first. The lock is held through the wait and the
// making, so a second caller blocks here, then finds no job and returns with the texture already
// in place.
void cTextureResource::FinishDecoding() {
    std::lock_guard<std::mutex> lock(m_decodeLock);
    if (!m_job)
        return;
    // Moving the job out leaves m_job empty, which is what turns a second caller away; the local
    // share keeps the bytes and the decoded picture alive until the texture is made.
    std::shared_ptr<sTextureDecodeJob> job = std::move(m_job);
    cTextureDecodeScope::Wait(*job);
    delete m_texture;
    m_texture = new cTexture(*job->bytes, job->decoded, true);
    if (m_texture->IsEmpty())
        ReportDamaged("cannot be read as a picture");
    // Stored last, with release order: a GetTexture that reads false with acquire skips the lock,
    // so it must already see the new m_texture.
    m_decoding.store(false, std::memory_order_release);
}

void cTextureResource::ReportDamaged(const char* what) {
    ZT_LOG(1, "Texture %s (%s) %s%s", GetName(), GetFile().Describe().c_str(), what, UsedBy().c_str());
}

// On true the texture does not exist yet and m_decoding sends the first GetTexture to
// FinishDecoding. On false the caller goes on to read the same bytes itself, so no path that
// returns false may use them up.
bool cTextureResource::DecodeAhead(std::unique_ptr<cMemoryStream>& bytes) {
    cTextureDecodeScope* scope = cTextureDecodeScope::Current();
    // With no workers (one processor) the plain load follows: nothing is probed or reserved for nothing.
    if (!scope || cTextureDecodeScope::GetWorkerCount() == 0)
        return false;
    // The format is chosen here, where textures are made (it reads the default one); a file no image reader
    // knows goes the plain way, to the PVR reader and the log line.
    const uint32_t position = bytes->GetPosition();
    // Only what lies past the stream's position is the picture: with 1000 bytes and position 16,
    // the 984 bytes from offset 16 are examined. A null buffer gives PF_NONE and so the plain way.
    const auto* data = reinterpret_cast<const uint8_t*>(bytes->GetBuffer());
    std::string error;
    const ePixelFormat format =
        data ? cTexture::ChooseFormat(data + position, bytes->GetSize() - position, PF_NONE, error) : PF_NONE;
    if (format == PF_NONE)
        return false;
    // The picture's memory is taken here: a worker's own allocator would keep what it once held, and the
    // process would grow with every level.
    sDecodedImage ready;
    platform::ReserveForLoad(data + position, bytes->GetSize() - position, ToGpuFormat(format), ready.picture);
    std::shared_ptr<sTextureDecodeJob> job = scope->Start(this, bytes, format, std::move(ready));
    if (!job)
        return false;
    // The worker may already be done by now; that does no harm, as FinishDecoding waits on the job
    // itself. Job and flag change under one lock so that they agree.
    std::lock_guard<std::mutex> lock(m_decodeLock);
    m_job = std::move(job);
    m_decoding.store(true, std::memory_order_release);
    return true;
}

// Gives up only this resource's share of the job. Clearing the flag as well keeps GetTexture from
// looking for a picture nobody will deliver.
void cTextureResource::DropDecoding() {
    std::lock_guard<std::mutex> lock(m_decodeLock);
    m_job.reset();
    m_decoding.store(false, std::memory_order_release);
}

void cTextureResource::ReloadAll() {
    if (cResourceManager::IsShutDown())
        return;
    cResourceManager* manager = cResourceManager::Instance();
    cCriticalSectionLock lock(manager->GetLock());
    for (auto& entry : cResourceManager::GetRegistry<cTextureResource>()) {
        cTextureResource* resource = entry.second;
        // Read once, because the loops below change the count they are bounded by. With 3
        // references, three releases bring it to 0, which unloads the texture, and three AddRefs
        // load it and restore the 3. The manager's lock is held throughout.
        int32_t references = resource->GetRefCount();
        if (references <= 0)
            continue;
        for (int32_t i = 0; i < references; ++i)
            resource->Release();
        for (int32_t i = 0; i < references; ++i)
            resource->AddRef();
    }
}

// False only when the file gives no bytes, and then the earlier texture stays. An unreadable
// picture is logged and still returns true.
bool cResourceTexture::Load() {
    auto bytes = std::make_unique<cMemoryStream>();
    if (!GetFile().ReadAll(*bytes))
        return false;
    // An older decode must go first: left pending, it would make the next GetTexture replace the
    // new texture with the old picture.
    DropDecoding();
    delete m_texture;
    m_texture = nullptr;
    if (DecodeAhead(bytes))
        return true;
    m_texture = new cTexture(*bytes, PF_NONE, true);
    if (m_texture->IsEmpty())
        ReportDamaged("cannot be read as a picture");
    return true;
}

// Decodes at once on the calling thread and starts no decode ahead, so there is no pending job to
// drop here.
bool cResourceAlphaTexture::Load() {
    cMemoryStream bytes;
    if (!GetFile().ReadAll(bytes))
        return false;
    delete m_texture;
    m_texture = cTexture::CreateCombined(bytes);
    if (!m_texture || m_texture->IsEmpty()) {
        // A damaged picture must not end the program: the resource holds an empty texture, which draws
        // nothing.
        ReportDamaged(bytes.GetSize() == 0 ? "is empty" : "cannot be read as a colour and an alpha picture");
        // CreateCombined may have given null or an empty texture; either way GetTexture returns an
        // object after this load, not null.
        delete m_texture;
        m_texture = new cTexture();
    }
    return true;
}

// ---- Fonts ----

cFontResource::~cFontResource() {
    ReleaseTexture();
}

// After the manager's shutdown the reference is just forgotten, since there is no manager to give
// it back to. Clearing the pointer makes a second call harmless, as when the destructor follows
// Unload.
void cFontResource::ReleaseTexture() {
    if (m_texture && !cResourceManager::IsShutDown())
        cResourceManager::Instance()->Release(m_texture);
    m_texture = nullptr;
}

// Reads into a local and moves it out after the last field, so a form cut short anywhere leaves
// the caller's data untouched.
bool ReadFontData(cStream& stream, sFontData& out) {
    cBinaryReader in(stream);
    sFontData data;
    uint32_t lineHeight = 0, count = 0, space = 0;
    // The count is checked before the resize: Count is told the 24-byte record size, and
    // kMaxGlyphs caps the table at 65536 glyphs, or 1572864 bytes.
    if (!in.String(data.textureName) || !in.U32(lineHeight) || !in.Count(count, sizeof(sGlyph)) ||
        count > cFontResource::kMaxGlyphs)
        return false;
    data.glyphs.resize(count);
    for (sGlyph& glyph : data.glyphs) {
        if (!in.I32(glyph.left) || !in.I32(glyph.top) || !in.I32(glyph.right) || !in.I32(glyph.bottom) ||
            !in.F32(glyph.leftBearing) || !in.F32(glyph.rightBearing))
            return false;
    }
    if (!in.U32(space) || !in.F32(data.scale) || !in.Bool(data.upper))
        return false;
    data.lineHeight = static_cast<int32_t>(lineHeight);
    data.space = static_cast<int32_t>(space);
    out = std::move(data);
    return true;
}

// Field order and widths must match ReadFontData exactly. Single writes are not checked; the
// writer's state is asked once at the end. Signed values pass through unsigned casts and come back
// the same: -1 is stored as 0xFFFFFFFF.
bool WriteFontData(cStream& stream, const sFontData& data) {
    cBinaryWriter out(stream);
    out.String(data.textureName);
    out.U32(static_cast<uint32_t>(data.lineHeight));
    out.U32(static_cast<uint32_t>(data.glyphs.size()));
    for (const sGlyph& glyph : data.glyphs) {
        out.I32(glyph.left);
        out.I32(glyph.top);
        out.I32(glyph.right);
        out.I32(glyph.bottom);
        out.F32(glyph.leftBearing);
        out.F32(glyph.rightBearing);
    }
    out.U32(static_cast<uint32_t>(data.space));
    out.F32(data.scale);
    out.Bool(data.upper);
    return out.Ok();
}

bool cFontResource::Load() {
    cMemoryStream bytes;
    // A damaged binary form leaves the description as it was.
    if (GetFile().ReadAll(bytes) && !ReadFontData(bytes, m_data))
        ZT_LOG(2, "Font '%s' is damaged", GetName());
    // The old reference is given back before a new one is taken, so loading twice does not hold
    // two.
    ReleaseTexture();
    if (m_data.textureName.empty())
        return false;
    m_texture = FindNeededResource<cTextureResource>(m_data.textureName);
    return true;
}

// The description stays, so a later Load can find the texture again by its name.
bool cFontResource::Unload() {
    ReleaseTexture();
    return true;
}

bool cFontResource::Save(cStream& output) {
    return WriteFontData(output, m_data);
}

// Sets the defaults before the child elements are dispatched, because OnSymbol writes into the
// glyph table and raises the line height from 0. The texture name is not reset: without a texture
// element the earlier one stays.
void cFontResource::ReadXml(cXmlNode* element) {
    if (!element)
        return;
    cXmlNode* space = element->FindAttribute("space");
    m_data.space = 3;
    if (space)
        space->GetIntValue(m_data.space);
    m_data.scale = GetXmlAttributeFloat(element, "scale", 1.0f);
    std::string upper = GetXmlAttribute(element, "upper", "");
    m_data.upper = upper == "1" || upper == "true";
    // Codes 0 to 255 have an entry from the start, an empty glyph where no symbol describes them.
    m_data.glyphs.assign(256, sGlyph());
    m_data.lineHeight = 0;
    cXmlHandlerMap handlers;
    handlers.Register("texture", cXmlHandlerMap::Handler(MakeMemberDelegate(this, &cFontResource::OnTexture)));
    handlers.Register("symbol", cXmlHandlerMap::Handler(MakeMemberDelegate(this, &cFontResource::OnSymbol)));
    handlers.DispatchSiblings(element->GetFirstChild());
}

void cFontResource::OnTexture(cXmlNode* element) {
    if (cXmlNode* name = element->FindAttribute("name"))
        m_data.textureName = name->value;
}

void cFontResource::OnSymbol(cXmlNode* element) {
    cXmlNode* code = element->FindAttribute("char");
    cXmlNode* rect = element->FindAttribute("rect");
    if (!code || !rect)
        return;
    int value = 0;
    code->GetIntValue(value);
    if (value < 0)
        return;
    // 65535 is the last code accepted; it grows the table to 65536 entries, the most ReadFontData
    // takes back. Negative codes were dropped above, before this unsigned cast could make them
    // huge.
    if (static_cast<uint32_t>(value) >= kMaxGlyphs) {
        ZT_LOG(2, "Font '%s': symbol %d is beyond the code units", GetName(), value);
        return;
    }
    sGlyph glyph;
    // %i also takes hexadecimal and octal, so "010" reads as 8.
    if (std::sscanf(rect->value.c_str(), "%i %i %i %i", &glyph.left, &glyph.top, &glyph.right, &glyph.bottom) != 4)
        glyph = sGlyph(); // the fields read so far are not a rectangle
    glyph.leftBearing = GetXmlAttributeFloat(element, "left", 0.0f);
    glyph.rightBearing = GetXmlAttributeFloat(element, "right", 0.0f);
    std::vector<sGlyph>& glyphs = m_data.glyphs;
    // Code 1025 on a table of 256 grows it to 1026, with empty glyphs between. A repeated code
    // overwrites the glyph, but the line height keeps the taller of the two.
    if (static_cast<size_t>(value) >= glyphs.size())
        glyphs.resize(static_cast<size_t>(value) + 1);
    glyphs[static_cast<size_t>(value)] = glyph;
    // Rectangle sides come from the file: their difference is taken wide so it cannot overflow.
    const int64_t height = static_cast<int64_t>(glyph.bottom) - glyph.top;
    // The line height is the tallest glyph: "10 20 26 44" is 24 high and raises 18 to 24. An
    // upside-down rectangle gives a negative height and changes nothing; a difference of
    // 2147483648 is held to INT32_MAX.
    m_data.lineHeight = static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(m_data.lineHeight, height), INT32_MAX));
}

// ---- Effects ----

cShaderResource::~cShaderResource() {
    delete m_effect;
    m_effect = nullptr;
}

// Unlike a texture, a damaged effect fails the load and leaves a null effect. When the bytes
// cannot be read, the earlier effect stays.
bool cShaderResource::Load() {
    cMemoryStream bytes;
    if (!GetFile().ReadAll(bytes))
        return false;
    delete m_effect;
    m_effect = cShaderEffect::Create(bytes, GetNameString());
    return m_effect != nullptr;
}

bool cShaderResource::Unload() {
    delete m_effect;
    m_effect = nullptr;
    return true;
}

// ---- Models ----

cModelResource::~cModelResource() {
    delete m_model;
    m_model = nullptr;
}

bool cModelResource::Load() {
    cMemoryStream bytes;
    if (!GetFile().ReadAll(bytes))
        return false;
    delete m_model;
    m_model = new cModel();
    std::string error;
    if (!m_model->Read(bytes, &error)) {
        ZT_LOG(2, "Model '%s' is damaged: %s", GetName(), error.c_str());
        // A model that was only partly read is not kept: GetModel gives null after a refused file.
        delete m_model;
        m_model = nullptr;
        return false;
    }
    // A picture it names that the content lacks is told once a load, not for each object that shows it.
    std::vector<std::string> missing;
    for (const sModelSubset& subset : m_model->subsets)
        for (const std::string& file : subset.textures) {
            const std::string texture = cMaterialController::TextureName(file);
            // Only names already found lacking are remembered, so three subsets naming the same
            // absent picture give one report. The load still succeeds.
            if (texture.empty() || std::find(missing.begin(), missing.end(), texture) != missing.end())
                continue;
            if (!cResourceManager::Instance()->Has<cTextureResource>(texture)) {
                missing.push_back(texture);
                cResourceManager::Instance()->ReportMissing(cTextureResource::kKind, texture,
                                                            cResourceUser::Current());
            }
        }
    return true;
}

bool cModelResource::Unload() {
    delete m_model;
    m_model = nullptr;
    return true;
}
