// Palm Cove's economy: a good player builds two guest houses with the kiosk on offer and four shops round
// them and finishes with gold and money to spare; a weak player builds one guest house far from its shops,
// slowly, and leaves the fifth shop for an hour of play. It still passes, and over its hour the bathers it
// rescues bring at most a quarter of its money (the fixture tells the whole story).
#include "tests/game/economy_fixtures.h"

namespace {

using namespace play;

class PalmCoveEconomy : public cEconomyTest {};

TEST_F(PalmCoveEconomy, BuildingIsWhatPays) {
    NewPlayer("ella");
    StartGame();
    // Cells by column and row; a guest house stands above and left of the cell named.
    const sPlan good = {{{"hotel_button_0", 9, 3},
                         {"", 10, 3},
                         {"income_button_0", 7, 3},
                         {"hotel_button_0", 9, 6},
                         {"income_button_0", 7, 5},
                         {"income_button_0", 10, 5},
                         {"income_button_0", 8, 7},
                         {"raiting_button_0", 5, 3},
                         {"raiting_button_0", 5, 5}},
                        5};
    const sPlan weak = {{{"hotel_button_0", 14, 3},
                         {"income_button_0", 5, 3},
                         {"income_button_1", 5, 5},
                         {"raiting_button_0", 9, 3},
                         {"income_button_0", 7, 5},
                         {"raiting_button_0", 9, 5},
                         {"income_button_0", 4, 7},
                         {"income_button_0", 7, 3}},
                        4};
    auto goodRank = std::make_shared<int>(-1), weakRank = std::make_shared<int>(-1);
    std::shared_ptr<sLedger> goodBooks, weakBooks;
    PlayWell("location1", 150.0f, good, goodRank, goodBooks);
    PlayPoorly("location1", 150.0f, weak, weakRank, weakBooks);
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(player.Finished()) << "frames: " << player.Frames() << ", steps left: " << player.Left();
    ASSERT_TRUE(goodBooks && weakBooks);
    PrintLedger("Palm Cove", "good", *goodBooks, *goodRank);
    PrintLedger("Palm Cove", "weak", *weakBooks, *weakRank);
    ExpectTheEconomy(*goodRank, *goodBooks, *weakRank, *weakBooks);
}

} // namespace
