/*
 * Makes a uniquely named folder on construction and deletes it with its contents on destruction.
 * When it cannot be made the path stays empty, and the destructor then does nothing.
 */
#include "tests/support/temp_folder.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

cTempFolder::cTempFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && base[0] ? base : "/tmp") + "/zt_test_XXXXXX";
    if (char* made = mkdtemp(&pattern[0]))
        m_path = made;
}

cTempFolder::~cTempFolder() {
    if (m_path.empty())
        return;
    std::error_code ignored;
    // Restore permissions a test may have taken away, so everything can be removed.
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, ignored);
    for (auto it = std::filesystem::recursive_directory_iterator(m_path, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
        // A folder is opened only when the iterator moves on from it, so adding the rights here,
        // before the increment, lets the walk enter it.
        if (it->is_directory(ignored))
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ignored);
    }
    std::filesystem::remove_all(m_path, ignored);
}

bool cTempFolder::WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// A file that cannot be opened reads as an empty string.
std::string cTempFolder::ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
