// Sunset Isle's economy: a good player builds the big guest house beside the shop on offer with two shops
// round it, a guest house beside the other shop on offer with two more, the observation deck, two pavilions
// and two services, and finishes with gold and money to spare; a weak player builds its guest house far
// from its shops, slowly, and leaves the second service for an hour of play. It still passes, and over its
// hour the bathers it rescues bring at most a quarter of its money (the fixture tells the whole story).
#include "tests/game/economy_fixtures.h"

namespace {

using namespace play;

class SunsetIsleEconomy : public cEconomyTest {};

TEST_F(SunsetIsleEconomy, BuildingIsWhatPays) {
    NewPlayer("ella");
    ComeThisFar(3);
    StartGame();
    // Cells by column and row; a guest house stands above and left of the cell named.
    const sPlan good = {{{"hotel_button_1", 5, 4},
                         {"", 6, 4},
                         {"income_button_0", 3, 4},
                         {"income_button_1", 6, 3},
                         {"hotel_button_0", 10, 7},
                         {"", 8, 6},
                         {"income_button_0", 11, 6},
                         {"income_button_0", 8, 7},
                         {"raiting_button_3", 10, 4},
                         {"raiting_button_0", 11, 4},
                         {"raiting_button_0", 12, 4},
                         {"help_button_1", 13, 4},
                         {"help_button_1", 14, 4}},
                        6};
    const sPlan weak = {{{"hotel_button_1", 14, 4},
                         {"income_button_0", 1, 4},
                         {"income_button_0", 2, 4},
                         {"raiting_button_0", 9, 4},
                         {"income_button_0", 1, 6},
                         {"income_button_1", 2, 6},
                         {"help_button_1", 10, 4},
                         {"raiting_button_0", 11, 4},
                         {"income_button_0", 3, 6},
                         {"income_button_0", 4, 6},
                         {"raiting_button_0", 12, 4},
                         {"help_button_1", 5, 6}},
                        6};
    auto goodRank = std::make_shared<int>(-1), weakRank = std::make_shared<int>(-1);
    std::shared_ptr<sLedger> goodBooks, weakBooks;
    PlayWell("location3", 270.0f, good, goodRank, goodBooks);
    PlayPoorly("location3", 270.0f, weak, weakRank, weakBooks);
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(player.Finished()) << "frames: " << player.Frames() << ", steps left: " << player.Left();
    ASSERT_TRUE(goodBooks && weakBooks);
    PrintLedger("Sunset Isle", "good", *goodBooks, *goodRank);
    PrintLedger("Sunset Isle", "weak", *weakBooks, *weakRank);
    ExpectTheEconomy(*goodRank, *goodBooks, *weakRank, *weakBooks);
}

} // namespace
