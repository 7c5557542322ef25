// labels: display
// The sea route bought on the real program's map with the wealth: the bundled content on an X display, worked
// only through xdotool. The player checked in as "after_palm_cove" (written by the game itself) has won Palm
// Cove, which gives the map an income, and has a wealth one payment short of the route's price. On the map
// the pointer on the route's buy button shows its price; while the wealth is short of it a click buys nothing
// and the wealth next grows by the income. Once the income has paid enough, the click takes the price from
// the wealth, the research points stay as they were, and the ferry stands where the buy button stood. The counters are read as the strip over the map shows them (traced); every step is
// photographed (PNG pictures in the test output folder), and the log holds no error.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/temp_folder.h"
#include "tests/support/test_pictures.h"
#include "tests/support/zt_player.h"

namespace {

using namespace std::chrono_literals;
using namespace zt_player;

// The route's price in wealth, as its bubble shows it ("$ 6000").
constexpr long kRoutePrice = 6000;

// The values the program traced with the prefix in the whole lines that begin at or after `from`, in order.
std::vector<long> TracedSince(const std::string& output, size_t from, const std::string& prefix) {
    std::vector<long> values;
    // A mark inside a line starts at the next one.
    size_t at = from == 0 || output[from - 1] == '\n' ? from : output.find('\n', from);
    if (at != from && at != std::string::npos)
        ++at;
    while (at < output.size()) {
        const size_t end = output.find('\n', at);
        if (end == std::string::npos)
            break; // a line still being written
        if (output.compare(at, prefix.size(), prefix) == 0)
            values.push_back(std::strtol(output.c_str() + at + prefix.size(), nullptr, 10));
        at = end + 1;
    }
    return values;
}

TEST(ZtRoute, ThePlayerBuysTheSeaRouteWithTheWealthAndTheResearchPointsStay) {
    std::string unavailable;
    const std::string display = test::BundledGameDisplay(unavailable);
    if (display.empty())
        GTEST_SKIP() << unavailable;
    const std::string scenes = BundledScenes();
    std::map<std::string, sPoint> at;
    std::string error;
    ASSERT_TRUE(ScreenPointsOf(
        scenes,
        {{"buy_route", {"between", "map/buy_route_1"}},
         {"ferry", {"between", "map/zoom_parent/zoom_parent_scale/route_1"}}},
        at, error))
        << error;
    // The ferry comes where its buy button stands.
    ASSERT_NEAR(at["ferry"].x, at["buy_route"].x, 1.0f);
    ASSERT_NEAR(at["ferry"].y, at["buy_route"].y, 1.0f);
    cTempFolder root;
    const std::string work = root / "work";
    test::cChildProcess zt;
    const unsigned long window = test::StartBundledGameAs(zt, root, display, "after_palm_cove", {}, error);
    ASSERT_NE(window, 0u) << error;
    cTrace trace(zt);
    zt_player::cPlayer player(trace, display, window);
    cPhotographer photograph(player);
    const auto last = [&zt](const char* prefix) {
        return LastTraced(zt.Output(), prefix);
    };
    // The route bubble's last state as traced ("working drawn", "closed drawn", ...).
    const auto bubble = [&zt] {
        const std::string output = zt.Output();
        const std::string prefix = "\nscreen: route_bubble ";
        const size_t at = output.rfind(prefix);
        const size_t end = at == std::string::npos ? at : output.find('\n', at + 1);
        return end == std::string::npos ? std::string()
                                        : output.substr(at + prefix.size(), end - at - prefix.size());
    };

    ASSERT_TRUE(StartToTheMap(player, trace)) << zt.Describe();

    // Palm Cove's income, as the strip shows it on the map.
    ASSERT_TRUE(zt.WaitFor([&] { return last("panel: income ") > 0; }, test::kChildDeadline))
        << zt.Describe();
    const long income = last("panel: income ");
    const long points = last("panel: research ");
    ASSERT_GE(points, 0) << zt.Describe();
    ASSERT_LT(last("panel: wealth "), kRoutePrice) << "the test needs a wealth short of the price first";

    // Short of the price: the pointer on the buy button shows the price; the click buys nothing, and the
    // wealth's next change is the income's payment.
    player.MoveTo(at["buy_route"]);
    ASSERT_TRUE(zt.WaitFor([&] { return bubble() == "working drawn"; }, test::kChildDeadline))
        << zt.Describe();
    photograph("price_short");
    const long shortWealth = last("panel: wealth ");
    size_t mark = zt.Output().size();
    ASSERT_TRUE(player.Click(at["buy_route"])) << zt.Describe();
    ASSERT_TRUE(zt.WaitFor([&] { return !TracedSince(zt.Output(), mark, "panel: wealth ").empty(); }, 3min))
        << "no payment came\n"
        << zt.Describe();
    EXPECT_EQ(TracedSince(zt.Output(), mark, "panel: wealth ").front(), shortWealth + income)
        << "a route the wealth cannot pay is not bought";
    EXPECT_EQ(last("panel: research "), points);

    // That payment paid the price (the profile's wealth is one payment short). The picture before the
    // purchase, like the one after it, has the pointer in the corner.
    ASSERT_GE(last("panel: wealth "), kRoutePrice) << zt.Describe();
    // The price again, now without the no-money sign; then the pointer leaves and the bubble goes.
    player.MoveTo(kQuietCorner);
    ASSERT_TRUE(zt.WaitFor([&] { return bubble() == "closed drawn"; }, test::kChildDeadline))
        << zt.Describe();
    player.MoveTo(at["buy_route"]);
    ASSERT_TRUE(zt.WaitFor([&] { return bubble() == "working drawn"; }, test::kChildDeadline))
        << zt.Describe();
    photograph("price_paid");
    player.MoveTo(kQuietCorner);
    ASSERT_TRUE(zt.WaitFor([&] { return bubble() == "closed drawn"; }, test::kChildDeadline))
        << zt.Describe();
    photograph("before");
    const sScreenshot before = photograph.previous;
    const long wealth = last("panel: wealth ");
    mark = zt.Output().size();
    ASSERT_TRUE(player.Click(at["buy_route"])) << zt.Describe();
    // The wealth falls; a payment may come in just before.
    std::vector<long> wealths;
    ASSERT_TRUE(zt.WaitFor(
        [&] {
            wealths = TracedSince(zt.Output(), mark, "panel: wealth ");
            wealths.insert(wealths.begin(), wealth);
            for (size_t i = 1; i < wealths.size(); ++i)
                if (wealths[i] < wealths[i - 1]) {
                    wealths.resize(i + 1);
                    return true;
                }
            return false;
        },
        1min))
        << "the wealth did not fall\n"
        << zt.Describe();
    EXPECT_EQ(wealths[wealths.size() - 2] - wealths.back(), kRoutePrice) << "the price comes off the wealth";
    EXPECT_LE(wealths.size(), 3u) << "at most one payment before the purchase";
    EXPECT_EQ(TracedSince(zt.Output(), mark, "panel: research "), std::vector<long>())
        << "the research points stay";
    EXPECT_EQ(last("panel: research "), points);

    // The ferry where the buy button stood, once a frame shows it.
    player.MoveTo(kQuietCorner);
    const auto shows = [&] {
        sScreenshot shot;
        std::string why;
        return player.Grab(shot, why) && ChangedAround(before, shot, player, at["ferry"], 20) > 200;
    };
    EXPECT_TRUE(zt.WaitFor(shows, test::kChildDeadline)) << "no change where the buy button stood";
    photograph("after");
    EXPECT_GT(ChangedAround(before, photograph.previous, player, at["ferry"], 20), 200)
        << "the ferry stands where the buy button stood";

    ASSERT_TRUE(CloseWithYes(trace, display, window, error)) << error << "\n" << zt.Describe();
    EXPECT_EQ(zt.WaitExit(), 0) << zt.Describe();
    EXPECT_EQ(LoggedErrors(cTempFolder::ReadFile(work + "/zt_0.txt")), std::vector<std::string>());
}

} // namespace
