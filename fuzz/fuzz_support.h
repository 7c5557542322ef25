#pragma once
// Small helpers shared by the fuzz targets: a private scratch folder, whole-file reads and writes, and
// the check that turns a broken invariant into a crash the fuzzer reports.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "sources/win32/memory_stream.h"

namespace fuzz {

// A broken invariant: reported, then the process aborts so the fuzzer keeps the input.
inline void Check(bool condition, const char* what) {
    if (condition)
        return;
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

// The bytes as a memory stream at position 0.
inline void Fill(cMemoryStream& stream, const uint8_t* data, size_t size) {
    stream.Write(data, static_cast<uint32_t>(size));
    stream.Seek(0, kStreamBegin);
}

// One scratch folder per process, emptied on request and removed at exit.
class cScratchFolder {
public:
    cScratchFolder() {
        std::error_code error;
        std::filesystem::path base = std::filesystem::temp_directory_path(error);
        if (error)
            base = "/tmp";
        for (unsigned attempt = 0; attempt < 1000 && m_path.empty(); ++attempt) {
            std::filesystem::path candidate =
                base / ("zt_fuzz_" + std::to_string(std::rand()) + "_" + std::to_string(attempt));
            if (std::filesystem::create_directory(candidate, error))
                m_path = candidate.string();
        }
        Check(!m_path.empty(), "a scratch folder can be made");
    }
    ~cScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    cScratchFolder(const cScratchFolder&) = delete;
    cScratchFolder& operator=(const cScratchFolder&) = delete;

    const std::string& Path() const { return m_path; }
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }

    // Removes everything inside, so that no run sees what an earlier one left.
    void Empty() const {
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(m_path, ignored))
            std::filesystem::remove_all(entry.path(), ignored);
    }

private:
    std::string m_path;
};

// Each line "name=value" of the text, as the property texts of scene descriptions are given to targets;
// lines without "=" are skipped.
template <class tSet> void ForEachPropertyLine(const std::string& text, tSet set) {
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(at, end - at);
        const size_t equals = line.find('=');
        if (equals != std::string::npos)
            set(line.substr(0, equals), line.substr(equals + 1));
        at = end + 1;
    }
}

inline bool WriteFile(const std::string& path, const uint8_t* data, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return static_cast<bool>(out);
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace fuzz
