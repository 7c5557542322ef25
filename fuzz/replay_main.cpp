// Feeds every file named on the command line, or found directly in a folder named there, to the fuzz
// target named first, once each, in name order: the corpus replay that the test suite runs without
// libFuzzer (fuzz_replay <target> <corpus folder or file>...).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "fuzz/replay_targets.h"

namespace {

bool Collect(const std::string& path, std::vector<std::string>& files) {
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(path, error))
            if (entry.is_regular_file(error))
                found.push_back(entry.path().string());
        std::sort(found.begin(), found.end());
        files.insert(files.end(), found.begin(), found.end());
        return !error;
    }
    if (std::filesystem::is_regular_file(path, error)) {
        files.push_back(path);
        return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    const sReplayTarget* target = kReplayTargets;
    while (target->name && (argc < 2 || std::string(target->name) != argv[1]))
        ++target;
    if (!target->name) {
        std::fprintf(stderr, "replay: no target %s (usage: %s <target> <corpus folder or file>...; targets:",
                     argc < 2 ? "named" : argv[1], argv[0]);
        for (const sReplayTarget* known = kReplayTargets; known->name; ++known)
            std::fprintf(stderr, " %s", known->name);
        std::fprintf(stderr, ")\n");
        return 1;
    }
    // The target sees the arguments after its name, as its own libFuzzer program would.
    char** rest = argv + 1;
    int restCount = argc - 1;
    rest[0] = argv[0];
    if (target->initialize)
        target->initialize(&restCount, &rest);
    std::vector<std::string> files;
    for (int i = 1; i < restCount; ++i) {
        if (!Collect(rest[i], files)) {
            std::fprintf(stderr, "replay: cannot read %s\n", rest[i]);
            return 1;
        }
    }
    if (files.empty()) {
        std::fprintf(stderr, "replay: no inputs (usage: %s <target> <corpus folder or file>...)\n", argv[0]);
        return 1;
    }
    for (const std::string& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!in.eof() && in.fail()) {
            std::fprintf(stderr, "replay: cannot read %s\n", file.c_str());
            return 1;
        }
        // Named first, so a crash report says which input it was.
        std::fprintf(stderr, "replay: %s (%zu bytes)\n", file.c_str(), bytes.size());
        // libFuzzer never passes a null pointer, not even for an empty input.
        static const uint8_t kEmpty = 0;
        target->testOneInput(bytes.empty() ? &kEmpty : bytes.data(), bytes.size());
    }
    std::fprintf(stderr, "replay: %zu inputs done\n", files.size());
    return 0;
}
