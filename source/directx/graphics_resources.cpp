#include "source/directx/graphics_resources.h"

#include <algorithm>
#include <cstdio>

#include "source/binary_io.h"
#include "source/directx/model.h"
#include "source/directx/shader/shader_effect.h"
#include "source/directx/texture.h"
#include "source/log.h"
#include "source/xml.h"
#include "sources/win32/memory_stream.h"

void RegisterGraphicsResourceTypes() {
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
    delete m_texture;
    m_texture = nullptr;
}

bool cTextureResource::Unload() {
    delete m_texture;
    m_texture = nullptr;
    return true;
}

void cTextureResource::ReloadAll() {
    if (cResourceManager::IsShutDown())
        return;
    cResourceManager* manager = cResourceManager::Instance();
    cCriticalSectionLock lock(manager->GetLock());
    for (auto& entry : cResourceManager::GetRegistry<cTextureResource>()) {
        cTextureResource* resource = entry.second;
        int32_t references = resource->GetRefCount();
        if (references <= 0)
            continue;
        for (int32_t i = 0; i < references; ++i)
            resource->Release();
        for (int32_t i = 0; i < references; ++i)
            resource->AddRef();
    }
}

// ---- Fonts ----

cFontResource::~cFontResource() {
    ReleaseTexture();
}

void cFontResource::ReleaseTexture() {
    if (m_texture && !cResourceManager::IsShutDown())
        cResourceManager::Instance()->Release(m_texture);
    m_texture = nullptr;
}

bool cFontResource::Load() {
    cMemoryStream bytes;
    if (GetFile().ReadAll(bytes)) {
        // Read whole into temporaries first: a damaged file leaves the description as it was.
        cBinaryReader in(bytes);
        std::string textureName;
        uint32_t lineHeight = 0, count = 0, space = 0;
        float scale = 1.0f;
        bool upper = false;
        std::vector<sGlyph> glyphs;
        bool ok = in.String(textureName) && in.U32(lineHeight) && in.Count(count, sizeof(sGlyph)) &&
                  count <= kMaxGlyphs;
        if (ok) {
            glyphs.resize(count);
            for (sGlyph& glyph : glyphs) {
                ok = ok && in.I32(glyph.left) && in.I32(glyph.top) && in.I32(glyph.right) && in.I32(glyph.bottom) &&
                     in.F32(glyph.leftBearing) && in.F32(glyph.rightBearing);
            }
            ok = ok && in.U32(space) && in.F32(scale) && in.Bool(upper);
        }
        if (ok) {
            m_textureName = textureName;
            m_lineHeight = static_cast<int32_t>(lineHeight);
            m_glyphs.swap(glyphs);
            m_space = static_cast<int32_t>(space);
            m_scale = scale;
            m_upper = upper;
        } else {
            ZT_LOG(2, "Font '%s' is damaged", GetName());
        }
    }
    ReleaseTexture();
    if (m_textureName.empty())
        return false;
    m_texture = FindResource<cTextureResource>(m_textureName);
    return true;
}

bool cFontResource::Unload() {
    ReleaseTexture();
    return true;
}

bool cFontResource::Save(cStream& output) {
    cBinaryWriter out(output);
    out.String(m_textureName);
    out.U32(static_cast<uint32_t>(m_lineHeight));
    out.U32(static_cast<uint32_t>(m_glyphs.size()));
    for (const sGlyph& glyph : m_glyphs) {
        out.I32(glyph.left);
        out.I32(glyph.top);
        out.I32(glyph.right);
        out.I32(glyph.bottom);
        out.F32(glyph.leftBearing);
        out.F32(glyph.rightBearing);
    }
    out.U32(static_cast<uint32_t>(m_space));
    out.F32(m_scale);
    out.Bool(m_upper);
    return out.Ok();
}

void cFontResource::ReadXml(cXmlNode* element) {
    if (!element)
        return;
    cXmlNode* space = element->FindAttribute("space");
    m_space = 3;
    if (space)
        space->GetIntValue(m_space);
    m_scale = GetXmlAttributeFloat(element, "scale", 1.0f);
    std::string upper = GetXmlAttribute(element, "upper", "");
    m_upper = upper == "1" || upper == "true";
    m_glyphs.assign(256, sGlyph());
    m_lineHeight = 0;
    cXmlHandlerMap handlers;
    handlers.Register("texture", cXmlHandlerMap::Handler(MakeMemberDelegate(this, &cFontResource::OnTexture)));
    handlers.Register("symbol", cXmlHandlerMap::Handler(MakeMemberDelegate(this, &cFontResource::OnSymbol)));
    handlers.DispatchSiblings(element->GetFirstChild());
}

void cFontResource::OnTexture(cXmlNode* element) {
    if (cXmlNode* name = element->FindAttribute("name"))
        m_textureName = name->value;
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
    if (static_cast<uint32_t>(value) >= kMaxGlyphs) {
        ZT_LOG(2, "Font '%s': symbol %d is beyond the code units", GetName(), value);
        return;
    }
    sGlyph glyph;
    if (std::sscanf(rect->value.c_str(), "%i %i %i %i", &glyph.left, &glyph.top, &glyph.right, &glyph.bottom) != 4)
        glyph = sGlyph(); // the fields read so far are not a rectangle
    glyph.leftBearing = GetXmlAttributeFloat(element, "left", 0.0f);
    glyph.rightBearing = GetXmlAttributeFloat(element, "right", 0.0f);
    if (static_cast<size_t>(value) >= m_glyphs.size())
        m_glyphs.resize(static_cast<size_t>(value) + 1);
    m_glyphs[static_cast<size_t>(value)] = glyph;
    m_lineHeight = std::max(m_lineHeight, glyph.bottom - glyph.top);
}

// ---- Effects ----

cShaderResource::~cShaderResource() {
    delete m_effect;
    m_effect = nullptr;
}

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
        delete m_model;
        m_model = nullptr;
        return false;
    }
    return true;
}

bool cModelResource::Unload() {
    delete m_model;
    m_model = nullptr;
    return true;
}
