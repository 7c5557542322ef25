// The entry point of the test executables that hold the test files of a whole area. ctest runs one file's
// tests per process ("--zt_file=<folder>/<name>_test.cpp"), as when every file had an executable of its own:
// the game layer keeps process-wide state, so tests of different files never share a process.
//
// An explicit --gtest_filter wins over the file: a developer's own choice, and the child of a death test or
// of a test that starts its own executable, which names its test that way.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr char kFileFlag[] = "--zt_file=";

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The gtest filter that selects exactly the tests defined in the file (a path ending, "/" first so that
// "a_test.cpp" does not match "data_test.cpp"); "" when it defines none.
std::string FilterOfFile(const std::string& file) {
    const std::string ending = "/" + file;
    std::string filter;
    const testing::UnitTest& tests = *testing::UnitTest::GetInstance();
    for (int s = 0; s < tests.total_test_suite_count(); ++s) {
        const testing::TestSuite& suite = *tests.GetTestSuite(s);
        for (int t = 0; t < suite.total_test_count(); ++t) {
            const testing::TestInfo& test = *suite.GetTestInfo(t);
            if (!test.file() || !EndsWith(test.file(), ending))
                continue;
            if (!filter.empty())
                filter += ':';
            filter += std::string(suite.name()) + "." + test.name();
        }
    }
    return filter;
}

} // namespace

int main(int argc, char** argv) {
    std::string file;
    bool explicitFilter = false;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], kFileFlag, sizeof kFileFlag - 1) == 0) {
            file = argv[i] + sizeof kFileFlag - 1;
            continue;
        }
        if (std::strncmp(argv[i], "--gtest_filter=", 15) == 0)
            explicitFilter = true;
        argv[kept++] = argv[i];
    }
    argc = kept;
    argv[argc] = nullptr;
    testing::InitGoogleTest(&argc, argv);
    if (!file.empty() && !explicitFilter) {
        std::string filter = FilterOfFile(file);
        if (filter.empty()) {
            std::fprintf(stderr, "no test of this executable is defined in %s\n", file.c_str());
            return 1;
        }
        GTEST_FLAG_SET(filter, filter);
    }
    return RUN_ALL_TESTS();
}
