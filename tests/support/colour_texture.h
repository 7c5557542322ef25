#pragma once
// A texture resource of one colour for tests and benchmarks that draw models: made when first referenced,
// without a file.

#include <cstdint>
#include <string>

#include "source/directx/graphics_resources.h"
#include "source/directx/texture.h"

// A texture of one colour whose picture covers part of it (the transform scales coordinates onto the
// picture, as for an image rounded up to powers of two).
class cColourTexture : public cTextureResource {
public:
    cColourTexture(const std::string& name, uint32_t width, uint32_t height, uint32_t argb, uint32_t pictureWidth,
                   uint32_t pictureHeight)
        : cTextureResource(name, cResourceFile()), m_width(width), m_height(height), m_argb(argb),
          m_pictureWidth(pictureWidth), m_pictureHeight(pictureHeight) {}

    bool Load() override {
        delete m_texture;
        m_texture = new cTexture(m_width, m_height, PF_A8R8G8B8, platform::eGpuPool::Managed, false);
        if (platform::cGpuTexture* gpu = m_texture->GetGpuTexture()) {
            platform::sLockedRect rect = gpu->Lock();
            for (uint32_t y = 0; rect.bits && y < m_height; ++y) {
                auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(rect.bits) + y * rect.pitch);
                for (uint32_t x = 0; x < m_width; ++x)
                    row[x] = m_argb;
            }
            gpu->Unlock();
        }
        m_texture->GetTransform().m[0][0] = static_cast<float>(m_pictureWidth) / static_cast<float>(m_width);
        m_texture->GetTransform().m[1][1] = static_cast<float>(m_pictureHeight) / static_cast<float>(m_height);
        return true;
    }
    const char* GetTypeName() override { return "texture"; }

private:
    uint32_t m_width, m_height, m_argb, m_pictureWidth, m_pictureHeight;
};
