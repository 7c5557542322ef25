#pragma once
// A texture: its GPU image, its size and format, and the transform that maps texture coordinates 0..1
// onto the picture inside a texture rounded up in size. Render targets live in the device-object list.

#include <cstdint>

#include "platform/gpu.h"
#include "source/directx/graphics_object.h"
#include "source/matrix.h"

// The engine's pixel formats.
enum ePixelFormat : uint32_t {
    PF_NONE = 0,
    PF_R8G8B8 = 1,
    PF_A8R8G8B8 = 2,
    PF_X8R8G8B8 = 3,
    PF_R5G6B5 = 4,
    PF_A1R5G5B5 = 5,
    PF_A4R4G4B4 = 6,
    PF_V8U8 = 7,
    PF_DXT3 = 8,
    PF_DXT1 = 9,
};

platform::eGpuFormat ToGpuFormat(ePixelFormat format);
ePixelFormat ToEngineFormat(platform::eGpuFormat format);

struct cEffectParameter;

class cTexture : public cDirectXGraphicsObject {
public:
    // No image.
    cTexture();
    // An empty texture of that size; a render target enters the device-object list.
    cTexture(uint32_t width, uint32_t height, ePixelFormat format, platform::eGpuPool pool,
             bool renderTarget);
    ~cTexture() override;

    // A render target of the current render target's size.
    static cTexture* CreateRenderTarget();

    // Binds the texture and its transform to a stage (0..7); stages above 0 switch to passing the colour
    // on and modulating the alpha.
    void Apply(uint32_t stage);
    // Switches a stage above 0 off when a texture was bound there.
    static void ResetStage(uint32_t stage);
    // The texture as the value of an effect's texture parameter; false for a null handle.
    bool SetOnEffect(const cEffectParameter& parameter);
    void SetAsRenderTarget();
    // Fills a render target with a colour.
    void Clear(uint32_t argb);

    void OnDeviceLost() override;
    void OnDeviceReset() override;

    platform::cGpuTexture* GetGpuTexture() const { return m_texture; }
    uint32_t GetWidth() const { return m_width; }
    uint32_t GetHeight() const { return m_height; }
    ePixelFormat GetFormat() const { return m_format; }
    cMatrix& GetTransform() { return m_transform; }

private:
    void Create();
    void Unbind();

    platform::cGpuTexture* m_texture = nullptr;
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    int32_t m_imageRect[4] = {0, 0, 0, 0};
    ePixelFormat m_format = PF_NONE;
    bool m_renderTarget = false;
    bool m_listed = false;
    cMatrix m_transform;
    platform::eGpuPool m_pool = platform::eGpuPool::Managed;
};
