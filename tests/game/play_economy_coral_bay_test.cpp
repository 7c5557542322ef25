// Coral Bay's economy: a good player builds the big guest house with the cafe on offer and a shop beside it,
// a guest house with two shops below it, a place the guests enjoy and a service, and finishes with gold and
// money to spare; a weak player builds its guest house far from its shops, slowly, and leaves the service
// for an hour of play. It still passes, and over its hour the bathers it rescues bring at most a quarter of
// its money (the fixture tells the whole story).
#include "tests/game/economy_fixtures.h"

namespace {

using namespace play;

class CoralBayEconomy : public cEconomyTest {};

TEST_F(CoralBayEconomy, BuildingIsWhatPays) {
    NewPlayer("ella");
    ComeThisFar(2);
    StartGame();
    // Cells by column and row; a guest house stands above and left of the cell named.
    const sPlan good = {{{"hotel_button_1", 7, 4},
                         {"", 5, 3},
                         {"income_button_2", 8, 3},
                         {"hotel_button_0", 7, 6},
                         {"income_button_0", 5, 6},
                         {"income_button_0", 8, 6},
                         {"raiting_button_1", 10, 3},
                         {"income_button_0", 10, 6},
                         {"help_button_1", 12, 3}},
                        5};
    const sPlan weak = {{{"hotel_button_1", 13, 4},
                         {"income_button_0", 3, 3},
                         {"income_button_1", 3, 6},
                         {"income_button_0", 6, 3},
                         {"income_button_0", 6, 6},
                         {"income_button_0", 9, 6},
                         {"help_button_1", 9, 3}},
                        5};
    auto goodRank = std::make_shared<int>(-1), weakRank = std::make_shared<int>(-1);
    std::shared_ptr<sLedger> goodBooks, weakBooks;
    PlayWell("location2", 210.0f, good, goodRank, goodBooks);
    PlayPoorly("location2", 210.0f, weak, weakRank, weakBooks);
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(player.Finished()) << "frames: " << player.Frames() << ", steps left: " << player.Left();
    ASSERT_TRUE(goodBooks && weakBooks);
    PrintLedger("Coral Bay", "good", *goodBooks, *goodRank);
    PrintLedger("Coral Bay", "weak", *weakBooks, *weakRank);
    ExpectTheEconomy(*goodRank, *goodBooks, *weakRank, *weakBooks);
}

} // namespace
