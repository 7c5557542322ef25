// The content tools regenerate exactly the committed generated content: the same fonts, pictures, models,
// motions and sounds byte for byte, and no committed generated file that the tools no longer make. A tool
// run without its inputs fails with a message and a non-zero code.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/temp_folder.h"

namespace {

const char* const kTools[] = {"font_baker", "picture_maker", "model_writer", "sound_maker"};
// The folders of content/ that hold only generated files.
const char* const kGeneratedFolders[] = {"data/fonts", "data/models", "data/motions", "data/sounds", "data/textures",
                                         "splash"};

// Relative path -> bytes of every file below the folder.
void ReadTree(const std::string& root, const std::string& relative, std::map<std::string, std::string>& files) {
    DIR* dir = opendir((root + "/" + relative).c_str());
    if (!dir)
        return;
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        std::string path = relative.empty() ? name : relative + "/" + name;
        struct stat info {};
        if (stat((root + "/" + path).c_str(), &info) != 0)
            continue;
        if (S_ISDIR(info.st_mode))
            ReadTree(root, path, files);
        else
            files[path] = cTempFolder::ReadFile(root + "/" + path);
    }
    closedir(dir);
}

// Runs a tool to its end; its exit code, and what it printed in `output`.
int RunTool(const char* name, const std::vector<std::string>& arguments, const std::string& folder,
            std::string& output) {
    test::cChildProcess tool;
    if (!tool.Start(std::string(std::getenv("ZT_BINARY_DIR")) + "/tools/" + name, arguments, folder)) {
        output = tool.Describe();
        return -1;
    }
    int code = tool.WaitExit();
    output = code == -1 ? tool.Describe() : tool.Output();
    return code;
}

class ContentTools : public testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("ZT_BINARY_DIR") || !std::getenv("ZT_SOURCE_DIR"))
            GTEST_SKIP() << "needs the built tools and the source tree";
        work = folder / "work";
        ASSERT_EQ(mkdir(work.c_str(), 0700), 0);
    }

    cTempFolder folder;
    std::string work;
};

TEST_F(ContentTools, RegenerateTheCommittedFilesByteForByte) {
    std::string output = folder / "generated";
    for (const char* tool : kTools) {
        std::string log;
        ASSERT_EQ(RunTool(tool, {output}, work, log), 0) << tool << ": " << log;
    }
    std::map<std::string, std::string> generated, committed;
    ReadTree(output, "", generated);
    std::string content = std::string(std::getenv("ZT_SOURCE_DIR")) + "/content";
    for (const char* sub : kGeneratedFolders) {
        std::map<std::string, std::string> files;
        ReadTree(content + "/" + sub, "", files);
        for (auto& file : files)
            committed[std::string(sub) + "/" + file.first] = std::move(file.second);
    }
    ASSERT_FALSE(generated.empty());
    for (const auto& file : generated) {
        auto found = committed.find(file.first);
        ASSERT_NE(found, committed.end()) << file.first << " is made but not committed (run tools/make-content.sh)";
        EXPECT_TRUE(found->second == file.second) << file.first << " differs from what the tools make now";
    }
    for (const auto& file : committed)
        EXPECT_TRUE(generated.count(file.first)) << file.first << " is committed but no tool makes it";
}

TEST_F(ContentTools, FailWithAMessageWithoutTheirInputs) {
    struct sCase {
        const char* tool;
        std::vector<std::string> arguments;
        int code;
    };
    std::string output = folder / "out";
    const sCase cases[] = {
        {"font_baker", {}, 2},
        {"sound_maker", {output, "extra", "arguments"}, 2},
        {"font_baker", {output, folder / "no_fonts_here"}, 1},
        {"picture_maker", {output, folder / "no_fonts_here"}, 1},
        {"model_writer", {"/proc/no_such_folder/out"}, 1},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.tool);
        std::string log;
        EXPECT_EQ(RunTool(c.tool, c.arguments, work, log), c.code);
        EXPECT_FALSE(log.empty());
    }
}

} // namespace
