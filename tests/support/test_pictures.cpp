/*
 * Encodes a test's ARGB pixels as a PNG in memory and writes it under a name the caller gives,
 * with an empty path as the sign of failure.
 */
#include "tests/support/test_pictures.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/image.h"

std::string GetTestOutputFolder() {
    const char* binaries = std::getenv("ZT_BINARY_DIR");
    std::string folder = binaries && *binaries ? std::string(binaries) + "/test_output" : "test_output";
    // The result is ignored because the folder usually exists already; if it could not be made,
    // fopen fails later.
    mkdir(folder.c_str(), 0755);
    return folder;
}

std::string SaveTestPicture(const std::string& name, uint32_t width, uint32_t height,
                            const std::vector<uint32_t>& argb) {
    platform::sImage image;
    // Widening to size_t keeps the product from wrapping at 32 bits.
    if (argb.size() < size_t(width) * height || !image.Allocate(width, height, platform::eGpuFormat::A8R8G8B8))
        return std::string();
    std::memcpy(image.pixels.data(), argb.data(), image.pixels.size());
    std::vector<uint8_t> file;
    if (!platform::WritePng(image, file))
        return std::string();
    std::string path = GetTestOutputFolder() + "/" + name + ".png";
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out)
        return std::string();
    bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
    // fclose flushes buffered bytes, so a full disk may show only here.
    written &= std::fclose(out) == 0;
    return written ? path : std::string();
}

std::string CurrentTestName() {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    if (!info)
        return "picture";
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    // Parameterized tests have slashes in their names, which would read as folders.
    for (char& c : name)
        if (c == '/')
            c = '_';
    return name;
}
