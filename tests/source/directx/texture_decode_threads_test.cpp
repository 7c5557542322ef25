// labels: threads
// Textures whose pictures are decoded ahead on the workers (a cTextureDecodeScope on the loading thread):
// each comes out as the same texture a plain load makes (size, format, picture, texels, the log line of a
// damaged file), whether it is asked for inside the scope or made at its end, released before it is made or
// asked for by two threads at once.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "source/directx/graphics.h"
#include "source/directx/graphics_resources.h"
#include "source/directx/texture.h"
#include "source/directx/texture_decode.h"
#include "tests/support/headless_graphics.h"
#include "tests/support/image_fixtures.h"
#include "tests/support/temp_folder.h"

namespace {

class TextureDecodeTest : public cFileResourceTest {
protected:
    // A registered texture resource reading the bytes from a file of the temporary folder.
    cTextureResource* Make(const std::string& type, const std::string& name, const tBytes& bytes) {
        return dynamic_cast<cTextureResource*>(MakeFromFile(type, name, std::string(bytes.begin(), bytes.end())));
    }
};

// What a texture shows: its sizes, format, the picture's rectangle and every texel of level 0.
struct sLook {
    bool empty = true;
    uint32_t width = 0, height = 0;
    ePixelFormat format = PF_NONE;
    std::vector<int32_t> rect;
    std::vector<uint8_t> texels;
    bool operator==(const sLook& o) const {
        return empty == o.empty && width == o.width && height == o.height && format == o.format &&
               rect == o.rect && texels == o.texels;
    }
};

sLook LookAt(cTexture* texture) {
    sLook look;
    if (!texture || texture->IsEmpty())
        return look;
    look.empty = false;
    look.width = texture->GetWidth();
    look.height = texture->GetHeight();
    look.format = texture->GetFormat();
    look.rect.assign(texture->GetImageRect(), texture->GetImageRect() + 4);
    platform::sLockedRect locked = texture->Lock();
    if (locked.bits) {
        const auto* bytes = static_cast<const uint8_t*>(locked.bits);
        look.texels.assign(bytes, bytes + size_t(locked.pitch) * locked.rows);
    }
    texture->Unlock();
    return look;
}

std::vector<uint32_t> Gradient(uint32_t width, uint32_t height) {
    std::vector<uint32_t> argb(size_t(width) * height);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            argb[size_t(y) * width + x] =
                0xFF000000u | (x * 255 / width) << 16 | (y * 255 / height) << 8 | ((x ^ y) & 0xFF);
    return argb;
}

struct sCase {
    const char* name;
    const char* type;
    tBytes bytes;
    const char* logged; // the line a plain load logs, or null
};

std::vector<sCase> Cases() {
    std::vector<uint32_t> half(40 * 24);
    for (size_t i = 0; i < half.size(); ++i)
        half[i] = (i % 3 ? 0x80FF8040u : 0x00000000u);
    const tBytes whole = MakePng(64, 64, Gradient(64, 64));
    return {
        {"png", "texture", MakePng(300, 200, Gradient(300, 200)), nullptr},
        {"png with alpha", "texture", MakePng(40, 24, half), nullptr},
        {"jpeg", "texture", MakeJpeg(64, 48, Gradient(64, 48)), nullptr},
        {"bmp", "texture", MakeBmp(33, 17, Gradient(33, 17), 24), nullptr},
        {"tga", "texture", MakeTga(20, 10, Gradient(20, 10), 32, true, false), nullptr},
        {"damaged", "texture", tBytes(64, 0x33), "cannot be read as a picture"},
        {"cut png", "texture", tBytes(whole.begin(), whole.begin() + 80), "cannot be read as a picture"},
    };
}

// Each case loaded plainly, then loaded again in a scope and asked for after it, and once more asked for
// inside it: the same texture every time, and the same log line, which names the file and the user that
// loaded it, also when the picture fails after that user's scope has ended.
TEST_F(TextureDecodeTest, ATextureDecodedAheadIsTheTextureAPlainLoadMakes) {
    for (const sCase& c : Cases()) {
        cTextureResource* plain = Make(c.type, std::string(c.name) + " plain", c.bytes);
        ::testing::internal::CaptureStderr();
        manager->AddRef(plain);
        const std::string plainLog = ::testing::internal::GetCapturedStderr();
        const sLook expected = LookAt(plain->GetTexture());
        EXPECT_EQ(expected.empty, c.logged != nullptr) << c.name;

        cTextureResource* atEnd = Make(c.type, std::string(c.name) + " at end", c.bytes);
        cTextureResource* inside = Make(c.type, std::string(c.name) + " inside", c.bytes);
        std::string log;
        sLook insideLook;
        ::testing::internal::CaptureStderr();
        {
            cTextureDecodeScope scope;
            {
                cResourceUser user("model hut");
                manager->AddRef(atEnd);
                manager->AddRef(inside);
            }
            insideLook = LookAt(inside->GetTexture());
        }
        log = ::testing::internal::GetCapturedStderr();
        EXPECT_TRUE(LookAt(atEnd->GetTexture()) == expected) << c.name << ": made at the scope's end";
        EXPECT_TRUE(insideLook == expected) << c.name << ": asked for inside the scope";
        const auto told = [&c](cTextureResource* texture, const std::string& user) {
            return "Warning: Texture " + texture->GetNameString() + " (" + texture->GetFile().GetPath() +
                   ") " + c.logged + user + "\n";
        };
        if (c.logged) {
            EXPECT_NE(plainLog.find(told(plain, "")), std::string::npos) << c.name << ": " << plainLog;
            EXPECT_NE(log.find(told(atEnd, ", used by model hut")), std::string::npos) << log;
            EXPECT_NE(log.find(told(inside, ", used by model hut")), std::string::npos) << log;
        } else {
            EXPECT_EQ(log.find("Warning:"), std::string::npos) << c.name << ": " << log;
        }
    }
}

// A texture released before anyone asked for it leaves nothing behind, and loads again, made as before.
TEST_F(TextureDecodeTest, ATextureReleasedWhileDecodingLoadsAgainWhole) {
    tBytes png = MakePng(256, 256, Gradient(256, 256));
    cTextureResource* plain = Make("texture", "plain", png);
    manager->AddRef(plain);
    const sLook expected = LookAt(plain->GetTexture());
    cTextureResource* texture = Make("texture", "texture", png);
    for (int round = 0; round < 6; ++round) {
        cTextureDecodeScope scope;
        manager->AddRef(texture);
        manager->Release(texture);
        EXPECT_EQ(texture->GetTexture(), nullptr) << "unloaded";
        manager->AddRef(texture);
        EXPECT_TRUE(LookAt(texture->GetTexture()) == expected) << round;
        manager->Release(texture);
    }
}

// Two threads asking first for a texture still decoding get the one texture made once.
TEST_F(TextureDecodeTest, TwoThreadsAskingFirstGetTheSameTexture) {
    tBytes png = MakePng(200, 120, Gradient(200, 120));
    for (int round = 0; round < 8; ++round) {
        cTextureResource* texture = Make("texture", "shared " + std::to_string(round), png);
        cTextureDecodeScope scope;
        manager->AddRef(texture);
        cTexture* other = nullptr;
        std::thread second([&] { other = texture->GetTexture(); });
        cTexture* mine = texture->GetTexture();
        second.join();
        ASSERT_NE(mine, nullptr);
        EXPECT_EQ(mine, other);
        EXPECT_FALSE(mine->IsEmpty());
        EXPECT_EQ(mine->GetImageRect()[2], 200);
        EXPECT_EQ(mine->GetWidth(), 256u);
    }
}

// The program's threads stopped (as between a run's end and the next), the next scope has workers again,
// and what was waiting for one is made all the same.
TEST_F(TextureDecodeTest, WorkersComeBackAfterTheThreadsWereStopped) {
    tBytes png = MakePng(64, 64, Gradient(64, 64));
    cTextureResource* before = Make("texture", "before", png);
    const size_t workers = cTextureDecodeScope::GetWorkerCount();
    {
        cTextureDecodeScope scope;
        manager->AddRef(before);
        cThread::StopAll();
    }
    ASSERT_NE(before->GetTexture(), nullptr);
    EXPECT_FALSE(before->GetTexture()->IsEmpty());
    EXPECT_EQ(cTextureDecodeScope::GetWorkerCount(), workers);
    cTextureResource* after = Make("texture", "after", png);
    {
        cTextureDecodeScope scope;
        manager->AddRef(after);
    }
    EXPECT_TRUE(LookAt(after->GetTexture()) == LookAt(before->GetTexture()));
}

} // namespace
