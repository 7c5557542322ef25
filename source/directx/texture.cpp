/*
 * Turns image streams, decoded pictures and plain sizes into GPU textures, and binds those to
 * texture stages, effect parameters and the render target. A stream passes through ChooseFormat,
 * Decode and MakeFromDecoded; when the image library cannot decode it, LoadPvr tries the same
 * stream. The steps are split so that decoding needs no texture object, while creation needs the
 * device in cGraphics::s_device. A failed creation leaves m_texture null, which callers have to
 * test because constructors return nothing. The picture may fill just part of its texture:
 * m_imageRect holds its size and m_transform scales the coordinates to it. Changes to the stages
 * are made under the lock that cGraphics hands out.
 */
#include "source/directx/texture.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/image.h"
#include "source/directx/graphics.h"
#include "source/directx/pvr.h"
#include "source/directx/shader/shader_effect.h"
#include "source/log.h"
#include "sources/win32/memory_stream.h"

namespace {

// What an image the library cannot read is reported as (the code its failure had).
constexpr uint32_t kInvalidImage = 0x88760B59;

// Gives the size of formats whose pixels can be addressed singly. Others give 0, which
// CombineAlpha has to refuse before it divides by the result.
uint32_t PixelBytes(ePixelFormat format) {
    switch (format) {
    case PF_R8G8B8:
        return 3;
    case PF_A8R8G8B8:
        return 4;
    case PF_R5G6B5:
    case PF_A1R5G5B5:
    case PF_A4R4G4B4:
        return 2;
    default:
        return 0;
    }
}

// The stream's bytes from its position to its end.
const uint8_t* Remaining(cMemoryStream& stream, uint32_t& size) {
    uint32_t position = stream.GetPosition();
    size = stream.GetSize() - position;
    return stream.GetBuffer() ? reinterpret_cast<const uint8_t*>(stream.GetBuffer()) + position : nullptr;
}

} // namespace

// The plain cast works because both enumerations number these formats alike, so a change to one
// needs the same change in the other.
platform::eGpuFormat ToGpuFormat(ePixelFormat format) {
    // The engine's codes 1..9 are the platform's codes.
    return format >= PF_R8G8B8 && format <= PF_DXT1 ? static_cast<platform::eGpuFormat>(format)
                                                    : platform::eGpuFormat::Unknown;
}

ePixelFormat ToEngineFormat(platform::eGpuFormat format) {
    uint32_t code = static_cast<uint32_t>(format);
    return code >= PF_R8G8B8 && code <= PF_DXT1 ? static_cast<ePixelFormat>(code) : PF_NONE;
}

// Reads one pixel stored low byte first and moves the cursor past it. An unsupported format gives
// 0 and leaves the cursor where it was. Formats without alpha come out opaque. Narrow channels are
// shifted up with zeros below, so full white in R5G6B5, 0xFFFF, becomes 0xFFF8FCF8 and not
// 0xFFFFFFFF.
void ReadPixel(const uint8_t*& cursor, uint32_t& argb, ePixelFormat format) {
    const uint8_t* p = cursor;
    uint32_t v = 0;
    switch (format) {
    case PF_R8G8B8:
        argb = 0xFF000000u | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
        cursor += 3;
        return;
    case PF_A8R8G8B8:
        argb = uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
        cursor += 4;
        return;
    case PF_A4R4G4B4:
        v = p[0] | p[1] << 8;
        // Each nibble lands in the upper half of its byte: 0x8421 becomes 0x80402010.
        argb = (v >> 12) << 28 | ((v >> 8) & 15) << 20 | ((v >> 4) & 15) << 12 | (v & 15) << 4;
        cursor += 2;
        return;
    case PF_R5G6B5:
        v = p[0] | p[1] << 8;
        argb = 0xFF000000u | (v >> 11) << 19 | ((v >> 5) & 63) << 10 | (v & 31) << 3;
        cursor += 2;
        return;
    case PF_A1R5G5B5:
        v = p[0] | p[1] << 8;
        argb = (v & 0x8000 ? 0xFF000000u : 0u) | ((v >> 10) & 31) << 19 | ((v >> 5) & 31) << 11 | (v & 31) << 3;
        cursor += 2;
        return;
    default:
        argb = 0;
        return;
    }
}

// The counterpart of ReadPixel: it cuts off the low bits a narrow format cannot hold, without
// rounding or dithering. A colour that ReadPixel took from a format is written back to that format
// unchanged. An unsupported format writes nothing and leaves the cursor alone.
void WritePixel(uint8_t*& cursor, uint32_t argb, ePixelFormat format) {
    uint8_t* p = cursor;
    uint32_t a = argb >> 24, r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    uint32_t v = 0;
    switch (format) {
    case PF_R8G8B8:
        p[0] = static_cast<uint8_t>(b);
        p[1] = static_cast<uint8_t>(g);
        p[2] = static_cast<uint8_t>(r);
        cursor += 3;
        return;
    case PF_A8R8G8B8:
        p[0] = static_cast<uint8_t>(b);
        p[1] = static_cast<uint8_t>(g);
        p[2] = static_cast<uint8_t>(r);
        p[3] = static_cast<uint8_t>(a);
        cursor += 4;
        return;
    case PF_A4R4G4B4:
        v = (a >> 4) << 12 | (r >> 4) << 8 | (g >> 4) << 4 | b >> 4;
        break;
    case PF_R5G6B5:
        // For 0xFFFF8040 the channels shrink to 31, 32 and 8, which pack to 0xFC08.
        v = (r >> 3) << 11 | (g >> 2) << 5 | b >> 3;
        break;
    case PF_A1R5G5B5:
        v = (a >= 0x80 ? 0x8000u : 0u) | (r >> 3) << 10 | (g >> 3) << 5 | b >> 3;
        break;
    default:
        return;
    }
    // The 16-bit formats meet here. Storing the low byte first by hand keeps the layout
    // independent of the host's byte order.
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    cursor += 2;
}

// Writes the brightness of the alpha picture into the alpha of the colour picture, in place.
// Pictures of different sizes are no failure: the overlap from the top left corner is combined and
// the rest keeps its alpha. A colour format without alpha bits also returns true, with its pixels
// untouched.
bool CombineAlpha(uint8_t* colour, uint32_t colourPitch, ePixelFormat colourFormat, uint32_t colourHeight,
                  const uint8_t* alpha, uint32_t alphaPitch, ePixelFormat alphaFormat, uint32_t alphaHeight) {
    uint32_t colourBytes = PixelBytes(colourFormat), alphaBytes = PixelBytes(alphaFormat);
    if (!colour || !alpha || !colourBytes || !alphaBytes)
        return false;
    uint32_t rows = std::min(colourHeight, alphaHeight);
    // Pitches are in bytes, so each is divided by its own pixel size: 256 bytes of A8R8G8B8 and
    // 128 bytes of R5G6B5 are both 64 pixels. Taking the smaller count keeps both rows within
    // their pitch.
    uint32_t pixels = std::min(alphaPitch / alphaBytes, colourPitch / colourBytes);
    for (uint32_t y = 0; y < rows; ++y) {
        const uint8_t* in = alpha + size_t(y) * alphaPitch;
        uint8_t* out = colour + size_t(y) * colourPitch;
        for (uint32_t x = 0; x < pixels; ++x) {
            uint32_t argb = 0;
            const uint8_t* cursor = in + size_t(x) * alphaBytes;
            ReadPixel(cursor, argb, alphaFormat);
            // The plain mean of the three colours; the alpha picture's own alpha plays no part.
            // Red 255, green 128 and blue 0 give 127, which A8R8G8B8 stores as it is, A4R4G4B4
            // cuts to 7 of 15, and A1R5G5B5 turns into 0.
            uint32_t value = (((argb >> 16) & 0xFF) + ((argb >> 8) & 0xFF) + (argb & 0xFF)) / 3;
            uint8_t* p = out + size_t(x) * colourBytes;
            // Only where the format keeps alpha: the others would spill into the next pixel.
            switch (colourFormat) {
            case PF_A8R8G8B8:
                p[3] = static_cast<uint8_t>(value);
                break;
            case PF_A4R4G4B4:
                // The high byte comes second and shares its lower nibble with red, so that part
                // has to be kept: 0x0A with a value of 127 becomes 0x7A.
                p[1] = static_cast<uint8_t>((p[1] & 0x0F) | (value & 0xF0));
                break;
            case PF_A1R5G5B5:
                p[1] = static_cast<uint8_t>((p[1] & 0x7F) | (value >= 0x80 ? 0x80 : 0));
                break;
            default:
                break;
            }
        }
    }
    return true;
}

cTexture::cTexture() {
    m_pool = static_cast<platform::eGpuPool>(0x7FFFFFFF); // none
}

// Decodes and creates in one go. Without bytes no format is chosen, and Decode returns early with
// the picture marked as not decoded.
cTexture::cTexture(cMemoryStream& image, ePixelFormat format, bool managed) {
    uint32_t size = 0;
    const uint8_t* bytes = Remaining(image, size);
    sDecodedImage decoded;
    if (bytes)
        decoded.format = ChooseFormat(bytes, size, format, decoded.error);
    Decode(bytes, size, decoded.format, decoded);
    MakeFromDecoded(image, decoded, managed);
}

// For a picture that Decode has already read. Its pixels are moved into the texture, so it serves
// for one texture only. The stream is still needed, as the PVR attempt reads from it.
cTexture::cTexture(cMemoryStream& image, sDecodedImage& decoded, bool managed) {
    MakeFromDecoded(image, decoded, managed);
}

// A requested format wins without a look at the bytes. Otherwise the file type decides: JPEG,
// which has no alpha, goes to DXT1 and the other types to the default format. PF_NONE means the
// image was not recognised, which makes Decode skip it and leads on to the PVR attempt.
ePixelFormat cTexture::ChooseFormat(const uint8_t* bytes, uint32_t size, ePixelFormat format,
                                    std::string& error) {
    if (format != PF_NONE)
        return format;
    platform::sImageInfo info;
    if (!bytes || !platform::ProbeImage(bytes, size, info, &error))
        return PF_NONE;
    return info.file == platform::eImageFile::Jpeg
               ? PF_DXT1
               : static_cast<ePixelFormat>(cGraphics::s_defaultTextureFormat);
}

void cTexture::Decode(const uint8_t* bytes, uint32_t size, ePixelFormat format, sDecodedImage& decoded) {
    decoded.format = format;
    decoded.decoded = false;
    if (!bytes || format == PF_NONE)
        return;
    platform::sImageInfo info;
    decoded.decoded =
        platform::LoadImage(bytes, size, ToGpuFormat(format), decoded.picture, &info, &decoded.error);
    // The size reported for the image itself is kept apart from the size of the decoded picture,
    // because the two may differ. MakeFromDecoded takes the image rectangle from here and the
    // texture size from the picture.
    decoded.width = info.width;
    decoded.height = info.height;
}

void cTexture::MakeFromDecoded(cMemoryStream& image, sDecodedImage& decoded, bool managed) {
    platform::eGpuPool pool = managed ? platform::eGpuPool::Managed : platform::eGpuPool::SystemMemory;
    m_pool = pool;
    if (decoded.decoded) {
        // A decoded picture whose texture cannot be created ends here: MakeFromImage has logged
        // it, and trying PVR would be pointless.
        if (!MakeFromImage(decoded.picture, pool))
            return;
        m_imageRect[2] = static_cast<int32_t>(decoded.width);
        m_imageRect[3] = static_cast<int32_t>(decoded.height);
        SetImageTransform();
        return;
    }
    // True also covers a PVR image whose texture could not be created. LoadPvr has logged that
    // case, so the message below is left to images nobody could read.
    if (LoadPvr(image, pool))
        return;
    // One line, with the image layer's reason where it gave one.
    if (decoded.error.empty())
        ZT_LOG(2, "Loading image failed: %x\n", kInvalidImage);
    else
        ZT_LOG(2, "Loading image failed: %x (%s)\n", kInvalidImage, decoded.error.c_str());
}

cTexture::cTexture(uint32_t width, uint32_t height, ePixelFormat format, platform::eGpuPool pool,
                   bool renderTarget)
    : m_width(width), m_height(height), m_format(format), m_renderTarget(renderTarget), m_pool(pool) {
    m_imageRect[2] = static_cast<int32_t>(width);
    m_imageRect[3] = static_cast<int32_t>(height);
    Create();
    if (!m_texture) {
        ZT_LOG(2, "Create texture failed ( %x ) w: %i, h: %i\n", platform::kGpuInvalidCall,
               static_cast<int>(width), static_cast<int>(height));
        return;
    }
    // Only render targets ask to be told of device loss and reset. The result is remembered so
    // that the destructor takes off the list just what was put on it. A texture whose creation
    // failed has returned above and is not listed.
    if (renderTarget)
        m_listed = AddDeviceObject(this);
}

cTexture::~cTexture() {
    // Has to come before the release, as Unbind finds the stages by comparing them with m_texture.
    // Leaving the device list next keeps OnDeviceLost and OnDeviceReset from reaching a
    // half-destroyed object.
    Unbind();
    if (m_listed)
        RemoveDeviceObject(this);
    if (m_texture)
        m_texture->Release();
    m_texture = nullptr;
}

// Shares the GPU texture instead of copying its pixels: both objects hold a reference, and what is
// written through one shows through the other.
cTexture& cTexture::operator=(const cTexture& other) {
    if (this == &other)
        return *this;
    if (other.m_texture)
        other.m_texture->AddRef();
    if (m_texture)
        m_texture->Release();
    m_texture = other.m_texture;
    m_width = other.m_width;
    m_height = other.m_height;
    std::copy(other.m_imageRect, other.m_imageRect + 4, m_imageRect);
    m_format = other.m_format;
    m_renderTarget = other.m_renderTarget;
    m_transform = other.m_transform;
    m_pool = other.m_pool;
    // The list holds objects, not textures: this one stays listed (or not) as it was.
    return *this;
}

cTexture* cTexture::CreateMissingPicture() {
    if (!cGraphics::s_device)
        return nullptr;
    // Squares of 8 texels: filtering blurs only their edges.
    constexpr uint32_t kSide = 64, kSquare = 8;
    platform::sImage checker;
    if (!checker.Allocate(kSide, kSide, platform::eGpuFormat::A8R8G8B8))
        return nullptr;
    for (uint32_t y = 0; y < kSide; ++y) {
        for (uint32_t x = 0; x < kSide; ++x) {
            // The parity of the square's column plus row picks the colour: texel (9, 3) is in
            // square (1, 0) and grey, texel (9, 9) in square (1, 1) and magenta.
            const uint32_t argb = (x / kSquare + y / kSquare) % 2 == 0 ? 0xFFFF00FFu : 0xFF808080u;
            // A fresh pointer for each texel, because WritePixel moves the one it is given.
            uint8_t* pixel = checker.pixels.data() + y * checker.GetPitch() + x * 4;
            WritePixel(pixel, argb, PF_A8R8G8B8);
        }
    }
    auto* texture = new cTexture();
    if (!texture->MakeFromImage(checker, platform::eGpuPool::Managed)) {
        delete texture;
        return nullptr;
    }
    // MakeFromImage sets the texture's size but not the image rectangle, which SetImageTransform
    // reads.
    texture->m_imageRect[2] = static_cast<int32_t>(kSide);
    texture->m_imageRect[3] = static_cast<int32_t>(kSide);
    texture->SetImageTransform();
    return texture;
}

// Does nothing without a device or with a zero side, so callers test m_texture afterwards. It
// overwrites the pointer without releasing it, so m_texture must be null on entry.
void cTexture::Create() {
    if (cGraphics::s_device && m_width && m_height)
        m_texture = cGraphics::s_device->CreateTexture(m_width, m_height, ToGpuFormat(m_format), m_pool,
                                                       m_renderTarget);
}

// Takes size, format and pixels from the picture. With a device the pixel buffer is moved out, so
// the caller must not read image.pixels afterwards. The image rectangle and the transform are left
// to the caller.
bool cTexture::MakeFromImage(platform::sImage& image, platform::eGpuPool pool) {
    m_width = image.width;
    m_height = image.height;
    m_format = ToEngineFormat(image.format);
    m_pool = pool;
    // The picture's buffer becomes the texture's own: nothing is cleared or copied again.
    if (cGraphics::s_device)
        m_texture = cGraphics::s_device->CreateTextureFrom(m_width, m_height, ToGpuFormat(m_format), m_pool,
                                                           std::move(image.pixels));
    if (!m_texture) {
        ZT_LOG(2, "Create texture failed\n");
        return false;
    }
    return true;
}

// Returns false only when ReadPvr rejects the stream; the caller then reports an unreadable image.
bool cTexture::LoadPvr(cMemoryStream& image, platform::eGpuPool pool) {
    sPvrImage pvr(&image);
    if (!ReadPvr(pvr))
        return false;
    m_format = pvr.format;
    m_width = pvr.width;
    m_height = pvr.height;
    m_pool = pool;
    Create();
    if (!m_texture) {
        ZT_LOG(2, "Create texture failed\n");
        return true; // read, but empty
    }
    m_imageRect[2] = static_cast<int32_t>(pvr.width);
    m_imageRect[3] = static_cast<int32_t>(pvr.height);
    platform::sLockedRect rect = m_texture->Lock();
    if (rect.bits) {
        // PVRTC data is already unpacked to four bytes a pixel here, while other types keep their
        // stored size. Source rows have no padding: at 2 bytes a pixel and a width of 64, row 3
        // starts at byte 384.
        uint32_t inBytes = pvr.isPvrtc ? 4 : PvrPixelBytes(pvr.pixelType);
        for (uint32_t y = 0; y < pvr.height; ++y) {
            // Rows by the texture's pitch, whatever the format's size.
            uint8_t* out = static_cast<uint8_t*>(rect.bits) + size_t(y) * rect.pitch;
            const uint8_t* in = pvr.pixels + size_t(y) * pvr.width * inBytes;
            for (uint32_t x = 0; x < pvr.width; ++x, in += inBytes) {
                uint32_t argb;
                if (pvr.isPvrtc) // decoded as R, G, B, A bytes
                    argb = uint32_t(in[3]) << 24 | uint32_t(in[0]) << 16 | uint32_t(in[1]) << 8 | in[2];
                else
                    argb = PvrPixelToArgb(pvr.pixelType, in);
                // Moves the output on by the size of the texture's format, while the loop moves
                // the input by inBytes, so the two sizes may differ.
                WritePixel(out, argb, m_format);
            }
        }
        m_texture->Unlock();
    }
    SetImageTransform();
    return true;
}

// Makes coordinates from 0 to 1 span just the picture: 100 by 60 in a texture of 128 by 64 gives
// scales of 0.78125 and 0.9375. A texture with a zero side keeps the identity, which avoids
// dividing by zero.
void cTexture::SetImageTransform() {
    m_transform.SetIdentity();
    if (m_width && m_height) {
        m_transform.m[0][0] = static_cast<float>(m_imageRect[2]) / static_cast<float>(m_width);
        m_transform.m[1][1] = static_cast<float>(m_imageRect[3]) / static_cast<float>(m_height);
    }
}

// Makes a target as large as the one currently set; GetRenderTarget hands out a reference that has
// to be released. Without a device the size is 0 by 0 and the returned object holds no texture, so
// a non-null result does not prove success. The caller owns it.
cTexture* cTexture::CreateRenderTarget() {
    uint32_t width = 0, height = 0;
    if (cGraphics::s_device) {
        if (platform::cGpuTexture* target = cGraphics::s_device->GetRenderTarget()) {
            width = target->GetWidth();
            height = target->GetHeight();
            target->Release();
        }
    }
    return new cTexture(width, height, PF_A8R8G8B8, platform::eGpuPool::Default, true);
}

// Builds one texture from a colour image and an alpha image stored in one block: a 4-byte colour
// size, low byte first, the colour image, 4 more bytes, then the alpha image up to the end.
// Returns null on damaged data or an unreadable colour image; otherwise the caller owns the
// texture.
cTexture* cTexture::CreateCombined(cMemoryStream& data) {
    uint32_t size = 0;
    const uint8_t* bytes = Remaining(data, size);
    uint32_t colourSize = 0;
    if (bytes && size >= 4)
        colourSize = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | uint32_t(bytes[3]) << 24;
    // Testing for 8 bytes first keeps size - 8 from wrapping, and comparing against that
    // difference avoids the overflow that colourSize + 8 could have.
    if (!bytes || size < 8 || colourSize > size - 8) {
        ZT_LOG(2, "Alpha image damaged: %u bytes cannot hold a colour image of %u bytes and an alpha image\n", size,
               colourSize);
        return nullptr;
    }
    const uint8_t* colourBytes = bytes + 4;
    // The 4 bytes after the colour image are skipped unread, since the alpha size follows from
    // what is left. With 1000 bytes and a colour size of 600, the colour image takes bytes 4 to
    // 603 and the alpha image the 392 bytes from 608 on.
    const uint8_t* alphaBytes = bytes + 8 + colourSize;
    uint32_t alphaSize = size - 8 - colourSize;

    // The alpha picture as A8R8G8B8; without one the colour image keeps its own alpha. Every picture is let go
    // as soon as it has been used: at the largest size a picture may have, each copy held costs 64 MB.
    platform::sImage alpha;
    platform::sImageInfo alphaInfo;
    // Wrapped up so that each branch decodes the alpha picture only once the colour image has been
    // read.
    auto loadAlpha = [&] {
        return platform::LoadImage(alphaBytes, alphaSize, platform::eGpuFormat::A8R8G8B8, alpha, &alphaInfo);
    };

    // CombineAlpha cannot write into compressed blocks, so for DXT3 the alpha goes into an
    // uncompressed picture first and the compression follows.
    if (cGraphics::s_defaultTextureFormat == PF_DXT3) {
        platform::sImage colour;
        platform::sImageInfo colourInfo;
        std::string error;
        if (!platform::LoadImage(colourBytes, colourSize, platform::eGpuFormat::A8R8G8B8, colour, &colourInfo, &error)) {
            ZT_LOG(2, "Alpha image: the colour image cannot be read: %s\n", error.c_str());
            return nullptr;
        }
        if (loadAlpha())
            CombineAlpha(colour.pixels.data(), colour.GetPitch(), PF_A8R8G8B8, colourInfo.height, alpha.pixels.data(),
                         alpha.GetPitch(), PF_A8R8G8B8, alphaInfo.height);
        alpha = platform::sImage();
        // Through a DDS image, as the compressed texture is made from one.
        std::vector<uint8_t> dds;
        if (!platform::WriteDds(colour, dds, &error)) {
            ZT_LOG(2, "Alpha image: %s\n", error.c_str());
            return nullptr;
        }
        colour = platform::sImage();
        cMemoryStream stream;
        stream.Write(dds.data(), static_cast<uint32_t>(dds.size()));
        // Swapping with an empty vector gives the memory back, which clear() need not do.
        std::vector<uint8_t>().swap(dds);
        // Remaining starts at the stream's position, so the stream must be rewound before the
        // constructor gets it.
        stream.Seek(0, kStreamBegin);
        cTexture* texture = new cTexture(stream, PF_DXT3, true);
        if (!texture->m_texture) {
            delete texture;
            return nullptr;
        }
        // The constructor measured the DDS image, so the size of the original colour image is put
        // back and the transform worked out again.
        texture->m_imageRect[2] = static_cast<int32_t>(colourInfo.width);
        texture->m_imageRect[3] = static_cast<int32_t>(colourInfo.height);
        texture->SetImageTransform();
        return texture;
    }

    cMemoryStream colourStream;
    colourStream.Write(colourBytes, colourSize);
    colourStream.Seek(0, kStreamBegin);
    cTexture* texture = new cTexture(colourStream, PF_A8R8G8B8, true);
    if (!texture->m_texture) {
        delete texture;
        return nullptr;
    }
    if (loadAlpha()) {
        platform::sLockedRect rect = texture->m_texture->Lock();
        // Passes the texture's own format, as the constructor may have fallen back to PVR, which
        // brings its own. If CombineAlpha cannot handle that format, the texture is dropped.
        bool combined = rect.bits && CombineAlpha(static_cast<uint8_t*>(rect.bits), rect.pitch, texture->m_format,
                                                  static_cast<uint32_t>(texture->m_imageRect[3]), alpha.pixels.data(),
                                                  alpha.GetPitch(), PF_A8R8G8B8, alphaInfo.height);
        if (rect.bits)
            texture->m_texture->Unlock();
        if (!combined) {
            delete texture;
            return nullptr;
        }
    }
    return texture;
}

// Binds the texture and its coordinate transform together, since the transform depends on how much
// of this texture the picture fills. A stage out of range or a missing device is ignored.
void cTexture::Apply(uint32_t stage) {
    platform::cGpuDevice* device = cGraphics::s_device;
    if (stage >= platform::kGpuStages || !device)
        return;
    cCriticalSectionLock stages(&cGraphics::GetStageLock());
    // Later stages need their operations turned on, and the flag tells ResetStage to turn them off
    // again. Stage 0 keeps its operations here, and ResetStage leaves it alone too.
    if (stage > 0) {
        cGraphics::s_textureBound[stage] = true;
        device->SetStageState(stage, platform::kTsColorOp, platform::kStageSelectArg1);
        device->SetStageState(stage, platform::kTsAlphaOp, platform::kStageModulate);
    }
    device->SetTransform(platform::kTransformTexture0 + stage, ToGpuMatrix(m_transform));
    device->SetTexture(stage, m_texture);
}

void cTexture::ResetStage(uint32_t stage) {
    platform::cGpuDevice* device = cGraphics::s_device;
    if (stage == 0 || stage >= platform::kGpuStages || !device)
        return;
    cCriticalSectionLock stages(&cGraphics::GetStageLock());
    if (!cGraphics::s_textureBound[stage])
        return;
    device->SetStageState(stage, platform::kTsColorOp, platform::kStageDisable);
    device->SetStageState(stage, platform::kTsAlphaOp, platform::kStageDisable);
    device->SetTexture(stage, nullptr);
}

bool cTexture::SetOnEffect(const cEffectParameter& parameter) {
    // The validity test comes first so that parameter.effect is not followed for an invalid
    // parameter.
    return parameter.IsValid() && parameter.effect->SetTexture(parameter.handle, m_texture);
}

void cTexture::SetAsRenderTarget() {
    if (cGraphics::s_device && m_texture)
        cGraphics::s_device->SetRenderTarget(m_texture);
}

void cTexture::Clear(uint32_t argb) {
    if (cGraphics::s_device && m_texture)
        cGraphics::s_device->ColorFill(m_texture, argb);
}

platform::sLockedRect cTexture::Lock() {
    // Without a texture the caller gets an empty rectangle, so bits has to be tested before
    // writing.
    return m_texture ? m_texture->Lock() : platform::sLockedRect();
}

void cTexture::Unlock() {
    if (m_texture)
        m_texture->Unlock();
}

// The stages that hold this texture let go of it, so that no binding keeps a released image alive. Only
// those: a texture deleted on the loading thread must not unbind what the main thread is drawing with.
// The stages keep their bound flags, so the next ResetStage still turns their operations off.
void cTexture::Unbind() {
    platform::cGpuDevice* device = cGraphics::s_device;
    // A null m_texture must stop here, as it would match the empty stages in the loop below.
    if (!device || !m_texture)
        return;
    cCriticalSectionLock stages(&cGraphics::GetStageLock());
    for (uint32_t stage = 0; stage < platform::kGpuStages; ++stage) {
        if (device->GetState().textures[stage] == m_texture)
            device->SetTexture(stage, nullptr);
    }
}

// Gives up the GPU texture but keeps size, format and pool, from which OnDeviceReset creates it
// anew.
void cTexture::OnDeviceLost() {
    Unbind();
    if (m_texture)
        m_texture->Release();
    m_texture = nullptr;
}

void cTexture::OnDeviceReset() {
    // Create would overwrite a live pointer, hence the test. The earlier contents are not brought
    // back, so a render target has to be drawn again.
    if (!m_texture)
        Create();
}
