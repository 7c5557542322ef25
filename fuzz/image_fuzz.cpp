// libFuzzer entry for the image files: the probe and every decoder (PNG, JPEG, BMP, TGA, DDS), the texture
// loader's own path to a padded DXT1 picture, the PVR reader with its PVRTC decoder, and textures made from
// the bytes on the recording device (padding, conversion to the format the first byte picks, DXT), alone
// and as "aimg" colour and alpha images. Any bytes must decode or be refused with a reason, what decodes
// must hold exactly the pixels its size says, and no picture may take more memory than its bound (run with
// -malloc_limit_mb=256).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/image.h"
#include "fuzz/headless_graphics_setup.h"
#include "source/directx/graphics.h"
#include "source/directx/pvr.h"
#include "source/directx/texture.h"
#include "sources/win32/memory_stream.h"

namespace {

using namespace platform;

bool IsPowerOfTwo(uint32_t v) {
    return v && !(v & (v - 1));
}

void CheckImage(const sImage& image) {
    if (image.width == 0 || image.height == 0 || image.width > kMaxImageSide || image.height > kMaxImageSide ||
        image.pixels.size() != size_t(image.GetPitch()) * image.GetRows())
        std::abort();
    std::vector<uint32_t> argb;
    if (!ImageToArgb(image, argb) || argb.size() != size_t(image.width) * image.height)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0xFFFFFFFFu)
        return 0;
    sImageInfo info;
    std::string error;
    bool probed = ProbeImage(data, size, info, &error);
    if (!probed && error.empty())
        std::abort();
    sImage image;
    error.clear();
    if (DecodeImage(data, size, image, nullptr, &error)) {
        if (!probed || image.width != info.width || image.height != info.height)
            std::abort();
        CheckImage(image);
        // The texture loader's path, for pictures small enough to keep a run quick.
        if (image.width <= 256 && image.height <= 256) {
            sImage loaded;
            if (!LoadImage(data, size, eGpuFormat::Dxt1, loaded, nullptr, &error))
                std::abort();
            CheckImage(loaded);
            if (!IsPowerOfTwo(loaded.width) || !IsPowerOfTwo(loaded.height) || loaded.format != eGpuFormat::Dxt1)
                std::abort();
        }
    } else if (error.empty() || !image.pixels.empty()) {
        std::abort();
    }

    cMemoryStream stream;
    stream.Write(data, static_cast<uint32_t>(size));
    stream.Seek(0, kStreamBegin);
    {
        sPvrImage pvr(&stream);
        if (ReadPvr(pvr)) {
            if (!pvr.pixels || pvr.width == 0 || pvr.height == 0 || pvr.ownsPixels != pvr.isPvrtc)
                std::abort();
            // Touch the last byte of the picture: it must lie inside the stream or the decoded buffer.
            uint32_t bytes = pvr.isPvrtc ? 4 : PvrPixelBytes(pvr.pixelType);
            volatile uint8_t last = pvr.pixels[size_t(pvr.width) * pvr.height * bytes - 1];
            (void)last;
        }
    }
    // The texture path on the device, in a format the first byte picks.
    EnsureHeadlessGraphics();
    static const ePixelFormat kFormats[] = {PF_NONE, PF_A8R8G8B8, PF_DXT1, PF_DXT3, PF_R5G6B5, PF_A4R4G4B4};
    const ePixelFormat format = kFormats[size ? data[0] % 6 : 0];
    stream.Seek(0, kStreamBegin);
    // (Pictures are padded to powers of two; PVR pictures, tried when no image reader takes the bytes, are
    // made at their own size.)
    { cTexture texture(stream, format, true); }
    // "aimg": both ways of combining, into textures on the device.
    sImageInfo colour;
    if (size >= 8 && ProbeImage(data + 4, size - 4, colour)) {
        stream.Seek(0, kStreamBegin);
        cGraphics::s_defaultTextureFormat = size % 2 ? PF_DXT3 : PF_A8R8G8B8;
        delete cTexture::CreateCombined(stream);
    }
    EndHeadlessFrame();
    return 0;
}
