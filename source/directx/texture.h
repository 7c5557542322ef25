#pragma once
// A texture: its GPU image, its size and format, and the transform that maps texture coordinates 0..1
// onto the picture inside a texture rounded up in size. Textures come from image files in memory (BMP,
// JPEG, PNG, DDS, TGA, and PVR), from a colour image combined with an alpha image ("aimg"), or empty of a
// size (render targets, which live in the device-object list).

#include <cstdint>
#include <string>

#include "platform/gpu.h"
#include "platform/image.h"
#include "source/directx/graphics_object.h"
#include "source/matrix.h"

class cMemoryStream;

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

// One pixel between an engine format and 32-bit ARGB, moving the cursor over it: R8G8B8 (3 bytes, alpha
// 0xFF on read), A8R8G8B8 (4 bytes), A4R4G4B4, R5G6B5 and A1R5G5B5 (2 bytes, channels to the top bits of
// their byte on read). Other formats are not handled: the cursor stays and the value is 0.
void ReadPixel(const uint8_t*& cursor, uint32_t& argb, ePixelFormat format);
void WritePixel(uint8_t*& cursor, uint32_t argb, ePixelFormat format);

// Sets the alpha of a colour picture's pixels from the brightness of an alpha picture's ((r + g + b) / 3),
// over the rows and pixels both have; formats without alpha are left as they are. False for formats other
// than R8G8B8, A8R8G8B8 and the 16-bit ones.
bool CombineAlpha(uint8_t* colour, uint32_t colourPitch, ePixelFormat colourFormat, uint32_t colourHeight,
                  const uint8_t* alpha, uint32_t alphaPitch, ePixelFormat alphaFormat, uint32_t alphaHeight);

struct cEffectParameter;

// An image file decoded for a texture: the processor's part of making one, which any thread may do. The
// texture is then made of it on the thread that loads it (cTexture's constructor taking it).
struct sDecodedImage {
    ePixelFormat format = PF_NONE; // what it was decoded to; PF_NONE when no image reader took the file
    bool decoded = false;
    platform::sImage picture; // padded to powers of two
    uint32_t width = 0, height = 0; // the file's own size
    std::string error; // the image layer's reason when it was not decoded
};

class cTexture : public cDirectXGraphicsObject {
public:
    // No image.
    cTexture();
    // The image from the stream's position to its end, in the format (PF_NONE: JPEG files become DXT1,
    // others the default texture format), padded to powers of two. managed false makes a texture the
    // processor reads (system memory). A failure logs and leaves the texture empty.
    cTexture(cMemoryStream& image, ePixelFormat format, bool managed);
    // The same texture from its image decoded beforehand (ChooseFormat and Decode, below), the picture's
    // pixels taken over; where no image reader took the file, the PVR reader and the log line as above.
    cTexture(cMemoryStream& image, sDecodedImage& decoded, bool managed);

    // The format the file becomes (PF_NONE asked: JPEG files DXT1, others the default texture format);
    // PF_NONE, with the reason, when no image reader knows the file. Reads the default format: call it where
    // textures are made.
    static ePixelFormat ChooseFormat(const uint8_t* bytes, uint32_t size, ePixelFormat format,
                                     std::string& error);
    // Decodes and pads the file in the chosen format into decoded; touches nothing else, so any thread may.
    static void Decode(const uint8_t* bytes, uint32_t size, ePixelFormat format, sDecodedImage& decoded);
    // An empty texture of that size; a render target enters the device-object list.
    cTexture(uint32_t width, uint32_t height, ePixelFormat format, platform::eGpuPool pool,
             bool renderTarget);
    ~cTexture() override;
    // Resets a texture to another's state (the GPU texture shared): how a failed load becomes empty.
    cTexture& operator=(const cTexture& other);

    // A render target of the current render target's size.
    static cTexture* CreateRenderTarget();
    // The picture drawn for one that is missing or cannot be read: a magenta and grey checker of 8 x 8
    // squares over the texture's coordinates, which no picture of the content looks like. Null without a
    // device.
    static cTexture* CreateMissingPicture();
    // A colour image and an alpha image in one stream: u32 colour size, the colour image, u32 alpha size,
    // the alpha image. Null (with a log line) when the colour image cannot be made.
    static cTexture* CreateCombined(cMemoryStream& data);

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
    // Level 0 for the processor; null bits without a GPU texture. Unlock after.
    platform::sLockedRect Lock();
    void Unlock();

    void OnDeviceLost() override;
    void OnDeviceReset() override;

    platform::cGpuTexture* GetGpuTexture() const { return m_texture; }
    bool IsEmpty() const { return m_texture == nullptr; }
    // The texture's real size (powers of two for images).
    uint32_t GetWidth() const { return m_width; }
    uint32_t GetHeight() const { return m_height; }
    // The picture inside it: 0, 0, width, height.
    const int32_t* GetImageRect() const { return m_imageRect; }
    ePixelFormat GetFormat() const { return m_format; }
    cMatrix& GetTransform() { return m_transform; }
    platform::eGpuPool GetPool() const { return m_pool; }

private:
    void Create();
    void Unbind();
    // Makes the GPU texture from a decoded picture (the texture's whole level 0), taking its pixels over;
    // false with a log line.
    bool MakeFromImage(platform::sImage& image, platform::eGpuPool pool);
    bool LoadPvr(cMemoryStream& image, platform::eGpuPool pool);
    void MakeFromDecoded(cMemoryStream& image, sDecodedImage& decoded, bool managed);
    void SetImageTransform();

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
