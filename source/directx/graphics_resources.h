#pragma once
// The resource types of the graphics assets: textures, alpha-combined textures, bitmap fonts, shader
// effects and models, each owning its loaded object, and their registration with the resource manager.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "source/resource/resource_manager.h"

class cMemoryStream;
class cModel;
class cShaderEffect;
class cTexture;
struct sTextureDecodeJob;

// The types in the order the graphics registers them: "texture", "alpha_texture", "font", "fx" as the
// placeholder (shaders come later, RegisterShaderResourceType), "glsl", "model".
void RegisterGraphicsResourceTypes();
// "fx" then makes effects.
void RegisterShaderResourceType();

// Abstract base of both texture types; its registry holds them both.
class cTextureResource : public cRegisteredResource<cTextureResource> {
public:
    static constexpr const char* kKind = "texture";

    using cRegisteredResource::cRegisteredResource;
    ~cTextureResource() override;

    bool Unload() override;
    const char* GetTypeName() override { return "itexture"; }
    // The texture; one whose picture is being decoded ahead (cTextureDecodeScope) is made first.
    cTexture* GetTexture() {
        if (m_decoding.load(std::memory_order_acquire))
            FinishDecoding();
        return m_texture;
    }
    // Makes the texture whose picture is being decoded ahead, once the decode is done; nothing otherwise.
    void FinishDecoding();

    // Every referenced texture unloads and loads again, keeping its reference count (after a change of
    // the default texture format).
    static void ReloadAll();

protected:
    // Starts the decode of the bytes on the workers when the loading thread has a decode scope; false (the
    // bytes kept) when it has none or no workers are there.
    bool DecodeAhead(std::unique_ptr<cMemoryStream>& bytes);
    // Forgets a decode under way (its worker finishes it for nobody).
    void DropDecoding();
    // The warning for a picture that could not be made: what is wrong, the file and the user.
    void ReportDamaged(const char* what);

    cTexture* m_texture = nullptr;

private:
    std::mutex m_decodeLock; // two threads may ask for the texture first at once
    std::shared_ptr<sTextureDecodeJob> m_job;
    std::atomic<bool> m_decoding{false};
};

// "texture": an image file (BMP, JPEG, PNG, DDS, TGA or PVR) in the default texture format (JPEG in DXT1).
// A file that cannot be read as an image leaves an empty texture and a log line.
class cResourceTexture : public cTextureResource {
public:
    using cTextureResource::cTextureResource;
    bool Load() override;
    const char* GetTypeName() override { return "texture"; }
};

// "alpha_texture" ("aimg"): a colour image and an alpha image in one file. A file that is empty or damaged
// leaves an empty texture and a log line (the program goes on without the picture).
class cResourceAlphaTexture : public cTextureResource {
public:
    using cTextureResource::cTextureResource;
    bool Load() override;
    const char* GetTypeName() override { return "alpha_texture"; }
};

// One glyph of a bitmap font: its rectangle in the font's texture and the bearings around it.
struct sGlyph {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    float leftBearing = 0, rightBearing = 0;
};
static_assert(sizeof(sGlyph) == 24, "glyph records are 24 bytes");

// A font's description: what its resource-list element gives and what its binary form stores.
struct sFontData {
    std::string textureName;
    std::vector<sGlyph> glyphs;
    int32_t lineHeight = 0;
    int32_t space = 3;
    float scale = 1.0f;
    bool upper = false;
};

// The binary form, little-endian: texture name, line height, glyph count and the glyphs, space width,
// scale, upper. The read takes nothing from a cut or damaged form (false) and allocates only for glyphs
// the bytes hold.
bool ReadFontData(cStream& stream, sFontData& out);
bool WriteFontData(cStream& stream, const sFontData& data);

// "font": described in a resource list (its texture and one symbol per glyph); an archive stores the
// binary form that Save writes.
class cFontResource : public cRegisteredResource<cFontResource> {
public:
    // Code units are UTF-16: a glyph table never grows beyond them.
    static constexpr uint32_t kMaxGlyphs = 0x10000;

    using cRegisteredResource::cRegisteredResource;
    ~cFontResource() override;

    // Reads the binary form when the resource has bytes, then binds the texture; false without a
    // texture name.
    bool Load() override;
    bool Unload() override;
    bool Save(cStream& output) override;
    void ReadXml(cXmlNode* element) override;
    const char* GetTypeName() override { return "font"; }

    cTextureResource* GetTextureResource() const { return m_texture; }
    const sFontData& GetData() const { return m_data; }
    const std::string& GetTextureName() const { return m_data.textureName; }
    const std::vector<sGlyph>& GetGlyphs() const { return m_data.glyphs; }
    int32_t GetLineHeight() const { return m_data.lineHeight; }
    int32_t GetSpaceWidth() const { return m_data.space; }
    float GetScale() const { return m_data.scale; }
    bool IsUpper() const { return m_data.upper; }

private:
    void ReleaseTexture();
    void OnTexture(cXmlNode* element);
    void OnSymbol(cXmlNode* element);

    cTextureResource* m_texture = nullptr; // one reference held while loaded
    sFontData m_data;
};

// "fx" while the device offers shaders: a shader effect, or none when the file is damaged.
class cShaderResource : public cRegisteredResource<cShaderResource> {
public:
    using cRegisteredResource::cRegisteredResource;
    ~cShaderResource() override;

    bool Load() override;
    bool Unload() override;
    const char* GetTypeName() override { return "fx"; }
    // Null when the file could not be read or is damaged: callers skip drawing with it.
    cShaderEffect* GetEffect() const { return m_effect; }

private:
    cShaderEffect* m_effect = nullptr;
};

// "fx" without shaders: loads nothing and is found by no effect search.
class cFakeShaderResourceDX : public cResource {
public:
    using cResource::cResource;
    bool Load() override { return true; }
    bool Unload() override { return true; }
    const char* GetTypeName() override { return "fx"; }
};

// "glsl": a placeholder for files of that extension; loads nothing.
class cFakeShaderResourceOGL : public cResource {
public:
    using cResource::cResource;
    bool Load() override { return true; }
    bool Unload() override { return true; }
    const char* GetTypeName() override { return "glsl"; }
};

// "model": a model file.
class cModelResource : public cRegisteredResource<cModelResource> {
public:
    using cRegisteredResource::cRegisteredResource;
    ~cModelResource() override;

    bool Load() override;
    bool Unload() override;
    const char* GetTypeName() override { return "model"; }
    // Null when the file could not be read or was refused.
    cModel* GetModel() const { return m_model; }

private:
    cModel* m_model = nullptr;
};
