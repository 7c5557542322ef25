// labels: threads
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/files.h"
#include "source/config.h"
#include "source/log.h"
#include "tests/support/temp_folder.h"

namespace {

// Checks that reports written by four threads at once reach the log file and stderr whole, each
// with its own thread's location and text.
TEST(LogThreads, ReportsFromSeveralThreadsNeverMix) {
    cTempFolder tmp;
    std::string oldFolder = platform::GetCurrentFolder();
    // The folder and short_name are set before Open, since the log is read back below as zt_0.txt
    // from the temporary folder.
    ASSERT_TRUE(platform::SetCurrentFolder(tmp.Path()));
    cConfig::Create()->SetValue("short_name", "zt");
    cLog* log = cLog::Create();
    log->Open();

    const int threads = 4, lines = 300;
    testing::internal::CaptureStderr();
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([t, log] {
            std::string file = "thread" + std::to_string(t);
            // Letter and length differ by thread, from 50 a's to 170 d's, so a piece of another
            // thread's report shows up in the padding.
            std::string padding(50 + t * 40, static_cast<char>('a' + t));
            for (int i = 0; i < lines; ++i) {
                if (i % 2) {
                    ZT_LOG(2, "%d %d %s", t, i, padding.c_str());
                } else {
                    // The two-call protocol: each thread keeps its own location.
                    log->SetLocation(2, file.c_str(), t);
                    // Yielding between the two calls invites another thread to set its own
                    // location before this one prints.
                    std::this_thread::yield();
                    log->Print("%d %d %s", t, i, padding.c_str());
                }
            }
        });
    }
    for (auto& w : workers)
        w.join();
    std::string err = testing::internal::GetCapturedStderr();
    SingletoneBase::DestroyAll();
    platform::SetCurrentFolder(oldFolder);

    std::istringstream text(cTempFolder::ReadFile(tmp / "zt_0.txt"));
    std::string line;
    std::map<int, int> perThread;
    while (std::getline(text, line)) {
        if (line.empty() || line.rfind("========", 0) == 0)
            continue;
        size_t error = line.find("): Error: ");
        ASSERT_NE(error, std::string::npos) << line;
        int t = 0, i = 0;
        char rest[512] = {};
        // The marker is 10 characters long, so the numbers start right after it; 511 leaves room
        // in rest for the terminator.
        ASSERT_EQ(std::sscanf(line.c_str() + error + 10, "%d %d %511s", &t, &i, rest), 3) << line;
        std::string padding(50 + t * 40, static_cast<char>('a' + t));
        EXPECT_EQ(std::string(rest), padding + "!") << line;
        // Only the even reports have a location known here, such as thread2(2); the odd ones get
        // theirs from the macro.
        if (i % 2 == 0) {
            EXPECT_EQ(line.substr(0, error + 1),
                      "thread" + std::to_string(t) + "(" + std::to_string(t) + ")");
        }
        ++perThread[t];
    }
    for (int t = 0; t < threads; ++t)
        EXPECT_EQ(perThread[t], lines) << t;
    // Stderr gets one newline per report, 4 x 300 = 1200, and nothing else may add one.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), threads * lines);
}

} // namespace
