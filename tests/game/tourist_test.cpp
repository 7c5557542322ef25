// Tourists on a running level on the headless engine: the arrival point filling the hotels at the start,
// walkers sent one every 0.2 s along the road to the first hotel with room, holding their places until they
// arrive, taken away again when the rating drops (newest walker first, then guests from the last hotel),
// recalled when their hotel is sold, demolished or gone, and a waiting surplus that keeps its sign.
#include "game/tourist.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "source/windows/game_panel.h"
#include "tests/game/hotel_fixtures.h"

namespace {

// The cases share one sum: the sign shows the rating less the tourists counted, and that count
// holds both guests in hotels and walkers under way. A case that seats guests by hand with
// SetTouristCount therefore sets panel->hud.tourists to match, or the point would see a shortage
// or a surplus nobody meant.
class TouristTest : public game_fixtures::cHotelLevelTest {
protected:
    // Frames until the point has sent that many walkers in all; the frame of each sending, from 1.
    std::vector<int> FramesOfSending(cTourist* point, size_t count, int limit = 120) {
        // A sending is seen as growth of the walker list between two frames, so the result holds
        // only while no walker arrives or is recalled. Walkers already out at the call count as a
        // sending in frame 1. When the limit runs out first, the list comes back short, so callers
        // check its size.
        std::vector<int> frames;
        size_t sent = 0;
        for (int frame = 1; frame <= limit && sent < count; ++frame) {
            Frames(1);
            const size_t now = point->walkers.size();
            if (now > sent)
                frames.push_back(frame);
            sent = now;
        }
        return frames;
    }
};

TEST_F(TouristTest, TheStartFillsTheHotelsFromTheLastAndShowsWhoIsLeftWaiting) {
    cGameLevel* level = Island();
    ASSERT_NE(level, nullptr);
    cHotel* first = PlaceHotel(level, 0);
    cHotel* last = PlaceHotel(level, 3);
    cTourist* point = ArrivalPoint(level);
    ASSERT_TRUE(first && last && point);
    // Ten tourists for two hotels that take 4 each: 8 are seated and 10 - 8 = 2 stay on the sign.
    panel->hud.rating = 10;
    panel->frozen = true;
    ASSERT_TRUE(level->initialTouristsRequest);
    Frames(1);
    EXPECT_EQ(last->tourists, 4);
    EXPECT_EQ(first->tourists, 4);
    EXPECT_EQ(panel->hud.tourists, 8);
    EXPECT_EQ(WaitingText(), "2");
    EXPECT_EQ(panel->hud.pendingArrivals, 0) << "the tourists the level starts with play no arrival";
    EXPECT_TRUE(point->walkers.empty()) << "nothing walks while the level waits";
    Frames(30);
    EXPECT_TRUE(point->walkers.empty());

    // Once the player acts, the request is gone: a later freeze fills nothing.
    panel->frozen = false;
    // Both hotels are still full here, so this one running frame cannot send a walker that would
    // blur the checks below.
    Frames(1);
    EXPECT_FALSE(level->initialTouristsRequest);
    // Emptying the first hotel leaves 4 free places and 10 - 4 = 6 tourists waiting, so a second
    // fill would show at once. The count is set by hand to the 4 guests still in the last hotel.
    first->SetTouristCount(0);
    panel->hud.tourists = 4;
    panel->frozen = true;
    Frames(5);
    EXPECT_EQ(first->tourists, 0);
}

TEST_F(TouristTest, TheFillWalksTheHotelsAsTheyWereWhileTheScriptAddsMore) {
    content.AddXml("more_hotels", "<level><buildings><building index=\"100\" type=\"hotel_button_0\"/>"
                                  "<building index=\"103\" type=\"hotel_button_0\"/>"
                                  "<building index=\"140\" type=\"hotel_button_0\"/></buildings></level>");
    // OnInsertTourist runs in the middle of the fill. The global "loaded" lets only the first
    // tourist load the extra hotels, since a repeat would build them again on the same cells.
    Write("isle.lua", "function Initialize() end\n"
                      "function OnInsertTourist(h) if not loaded then loaded = true load_xml('more_hotels') end end\n");
    cGameLevel* level = Island();
    ASSERT_NE(level, nullptr);
    cHotel* first = PlaceHotel(level, 0);
    cHotel* last = PlaceHotel(level, 3);
    ASSERT_TRUE(ArrivalPoint(level) && first && last);
    panel->hud.rating = 6;
    panel->frozen = true;
    Frames(1);
    ASSERT_EQ(cHotel::GetInstances(level).size(), 5u) << "the script added three hotels during the fill";
    // Six tourists fill the last of the two original hotels with 4 and leave 2 for the first. The
    // total of 6 leaves none for the three hotels added during the loop, and here the order from
    // the last hotel shows.
    EXPECT_EQ(last->tourists, 4);
    EXPECT_EQ(first->tourists, 2);
    EXPECT_EQ(panel->hud.tourists, 6);
}

TEST_F(TouristTest, WalkersLeaveEveryFifthOfASecondAndEnterTheirHotel) {
    cGameLevel* level = Island();
    ASSERT_NE(level, nullptr);
    cHotel* first = PlaceHotel(level, 2 * kWidth + 10);
    cHotel* second = PlaceHotel(level, 2 * kWidth + 14);
    cTourist* point = ArrivalPoint(level);
    ASSERT_TRUE(first && second && point);
    // With two places in the first hotel and three tourists due, the third walker has to go to the
    // second hotel.
    first->capacity = 2;
    panel->hud.rating = 3;
    const std::vector<int> frames = FramesOfSending(point, 3);
    ASSERT_EQ(frames.size(), 3u);
    for (size_t i = 1; i < frames.size(); ++i) {
        // 0.2 s times 60 frames is 12; the extra frame allows for rounding when frame times are
        // summed.
        const int gap = frames[i] - frames[i - 1];
        EXPECT_GE(gap, 12) << "0.2 s at 60 frames a second";
        EXPECT_LE(gap, 13);
    }
    // The places can still be checked as reserved because nobody has arrived yet: the first walker
    // has been out some 26 frames at most, about 87 of its roughly 220 units.
    EXPECT_EQ(first->reserved, 2) << "the first hotel with room, until it has none";
    EXPECT_EQ(second->reserved, 1);
    EXPECT_EQ(panel->hud.tourists, 3) << "a walker counts among the tourists already";
    cTouristController* walker = point->walkers.front();
    EXPECT_EQ(walker->speed, cTouristController::kSpeed);
    EXPECT_NE(walker->node->FindChild("parent"), nullptr) << "the suitcase figure";
    ASSERT_FALSE(walker->path.GetPoints().empty());

    // A road of about 11 cells of 20 units at 200 a second: they are all in within a few seconds.
    Frames(240);
    EXPECT_TRUE(point->walkers.empty());
    EXPECT_EQ(first->tourists, 2);
    EXPECT_EQ(second->tourists, 1);
    // Each arrival turns a reserved place into a guest, and the tourist count stays at 3 because
    // the walker was counted when sent.
    EXPECT_EQ(first->reserved + second->reserved, 0);
    EXPECT_EQ(panel->hud.tourists, 3);
    EXPECT_EQ(WaitingText(), "0");
    EXPECT_EQ(game_fixtures::Marks().size(), 3u) << "the script hears each arrival";
}

TEST_F(TouristTest, WithoutRoomNothingIsSentAndTheFirstFreePlaceGetsAWalkerAtOnce) {
    cGameLevel* level = Island();
    ASSERT_NE(level, nullptr);
    cHotel* hotel = PlaceHotel(level, 2 * kWidth + 10);
    cTourist* point = ArrivalPoint(level);
    ASSERT_TRUE(hotel && point);
    hotel->SetTouristCount(4);
    panel->hud.tourists = 4;
    panel->hud.rating = 6;
    // A full second spans five sending intervals, so an empty walker list means the lack of room
    // held them back, not the timer.
    Frames(60);
    EXPECT_TRUE(point->walkers.empty());
    EXPECT_EQ(WaitingText(), "2");
    hotel->SetTouristCount(3);
    panel->hud.tourists = 3;
    // One frame is enough because the 0.2 s interval ran out while the hotel was full; an interval
    // started only now would need 12 frames.
    Frames(1);
    EXPECT_EQ(point->walkers.size(), 1u) << "no time lost waiting for room";
}

TEST_F(TouristTest, ARatingDropTakesTheNewestWalkerThenAGuestOfTheLastHotel) {
    cGameLevel* level = Island();
    ASSERT_NE(level, nullptr);
    cHotel* first = PlaceHotel(level, 2 * kWidth + 10);
    cHotel* last = PlaceHotel(level, 2 * kWidth + 14);
    cTourist* point = ArrivalPoint(level);
    ASSERT_TRUE(first && last && point);
    first->SetTouristCount(2);
    last->SetTouristCount(1);
    panel->hud.tourists = 3;
    panel->hud.rating = 4;
    Frames(1);
    ASSERT_EQ(point->walkers.size(), 1u);
    // The pointer is taken while the walker is still listed, since the recall empties the list
    // before the deletePending check below.
    cTouristController* walker = point->walkers.front();
    ASSERT_EQ(first->reserved, 1);
    // The count is 4, three guests and one walker, so a rating of 2 leaves two too many: the
    // walker goes first, then the one guest of the last hotel.
    panel->hud.rating = 2;
    Frames(1);
    EXPECT_TRUE(point->walkers.empty());
    EXPECT_TRUE(walker->deletePending);
    EXPECT_EQ(first->reserved, 0) << "its place goes back";
    EXPECT_EQ(last->tourists, 0) << "the last hotel holding guests gives one";
    EXPECT_EQ(first->tourists, 2);
    EXPECT_EQ(panel->hud.tourists, 2);
    EXPECT_EQ(WaitingText(), "0");
    // Rating and count are both 2 now, so nobody is sent although both hotels have room.
    Frames(30);
    EXPECT_TRUE(point->walkers.empty());
}

TEST_F(TouristTest, ASurplusNobodyCanTakeAwayStaysOwedAndSendsNobody) {
    cGameLevel* level = Island();
    ASSERT_NE(level, nullptr);
    cHotel* hotel = PlaceHotel(level, 2 * kWidth + 10);
    cTourist* point = ArrivalPoint(level);
    ASSERT_TRUE(hotel && point);
    // Tourists the point cannot reach (another point's walkers): no walker here, no guest anywhere.
    panel->hud.tourists = 3;
    panel->hud.rating = 1;
    // The sign shows 1 - 3 = -2 and stays there: with nobody to remove, the count must not be
    // lowered.
    Frames(60);
    EXPECT_EQ(WaitingText(), "-2");
    EXPECT_TRUE(point->walkers.empty()) << "a surplus is never sent as tourists";
    EXPECT_EQ(hotel->reserved, 0);
    EXPECT_EQ(panel->hud.tourists, 3);
}

TEST_F(TouristTest, WalkersToAHotelThatIsSoldDemolishedOrGoneAreRecalled) {
    cGameLevel* level = Island();
    ASSERT_NE(level, nullptr);
    cTourist* point = ArrivalPoint(level);
    ASSERT_NE(point, nullptr);
    enum eLoss { kSold, kDemolished, kDeleted };
    const struct {
        const char* what;
        eLoss loss;
    } cases[] = {{"sold", kSold}, {"being demolished", kDemolished}, {"deleted", kDeleted}};
    // Each case builds its own hotel four cells before the last one, at offsets 14, 10 and 6 in
    // the row.
    int32_t index = 2 * kWidth + 14;
    for (const auto& c : cases) {
        cHotel* hotel = PlaceHotel(level, index);
        ASSERT_NE(hotel, nullptr);
        index -= 4;
        panel->hud.tourists = 0;
        panel->hud.rating = 1;
        // The interval from the previous case may still be running, so the walker gets up to 30
        // frames to set out.
        for (int i = 0; i < 30 && point->walkers.empty(); ++i)
            Frames(1);
        ASSERT_EQ(point->walkers.size(), 1u) << c.what;
        EXPECT_EQ(hotel->reserved, 1);
        panel->hud.rating = 0; // nobody new comes meanwhile
        if (c.loss == kSold) {
            // The walker dawdles while the sale runs its course.
            point->walkers.front()->speed = 1.0f;
            hotel->StartSelling();
            // Steps of 0.25 s give the sale up to 5 s; it is over once the progress object is
            // gone.
            for (int i = 0; i < 20 && hotel->progress; ++i)
                Step(0.25f);
            ASSERT_EQ(hotel->progress, nullptr);
            EXPECT_FALSE(hotel->owned);
        } else if (c.loss == kDemolished) {
            // The state is set directly, which spares the case the workers and time of a real
            // demolition.
            hotel->state = cBuilding::kDemolishing;
        } else {
            // The hotel leaves the level before it is freed, and from here on the local pointer
            // dangles, which is why the checks below skip this case.
            level->RemoveObject(hotel);
            delete hotel;
        }
        Frames(1);
        EXPECT_TRUE(point->walkers.empty()) << c.what;
        EXPECT_EQ(panel->hud.tourists, 0) << c.what;
        if (c.loss != kDeleted) {
            EXPECT_EQ(hotel->reserved, 0) << c.what << ": the place is released";
            EXPECT_EQ(hotel->tourists, 0) << c.what;
            hotel->state = cBuilding::kWorking;
            // The hotel stays on the island for the next case; not being owned keeps it from
            // taking the walker meant for the new hotel.
            hotel->owned = false;
        }
        Frames(1);
    }
}

TEST_F(TouristTest, NothingIsSentWhileTheLevelWaitsOrStops) {
    cGameLevel* level = Island();
    ASSERT_NE(level, nullptr);
    ASSERT_TRUE(PlaceHotel(level, 2 * kWidth + 10));
    cTourist* point = ArrivalPoint(level);
    ASSERT_NE(point, nullptr);
    panel->hud.rating = 2;
    // Clearing the request separates the two effects of a freeze: without it the frozen start
    // would seat both tourists in the hotel directly.
    level->initialTouristsRequest = false;
    panel->frozen = true;
    Frames(30);
    EXPECT_TRUE(point->walkers.empty()) << "frozen";
    EXPECT_EQ(panel->hud.tourists, 0) << "no fill without the request";
    panel->frozen = false;
    Frames(1);
    EXPECT_EQ(point->walkers.size(), 1u);
    EXPECT_FALSE(point->IsAvailable());
    EXPECT_FALSE(point->CanDemolish());
}

TEST_F(TouristTest, AHotelNoRouteReachesTakesTheTouristAtOnce) {
    cGameLevel* level = Island();
    ASSERT_NE(level, nullptr);
    cHotel* hotel = PlaceHotel(level, 2 * kWidth + 10);
    cTourist* point = ArrivalPoint(level);
    ASSERT_TRUE(hotel && point);
    // With no work places no route is found, so the tourist becomes a guest without a walker and
    // no place stays reserved.
    level->workPlaces.clear();
    panel->hud.rating = 1;
    Frames(2);
    EXPECT_TRUE(point->walkers.empty());
    EXPECT_EQ(hotel->tourists, 1);
    EXPECT_EQ(hotel->reserved, 0);
    EXPECT_EQ(panel->hud.tourists, 1);
}

// A restart takes back the tourists still walking from the last run: none of them, finding its hotel gone,
// takes one from the count the new run starts from (three walkers, then a hotel of four guests: four), and
// the last run's hotel, gone at the end of the frame, takes none of the guests.
TEST_F(TouristTest, ARestartTakesTheWalkersAndTheCountIsTheGuestsAndTheirPlaces) {
    cGameLevel* level = Island();
    ASSERT_NE(level, nullptr);
    ASSERT_TRUE(PlaceHotel(level, 2 * kWidth + 10));
    cTourist* point = ArrivalPoint(level);
    ASSERT_NE(point, nullptr);
    panel->hud.rating = 3;
    FramesOfSending(point, 3);
    ASSERT_EQ(point->walkers.size(), 3u);

    level->OnRestart(nullptr);
    EXPECT_TRUE(point->walkers.empty());
    // The new hotel goes on the cell of the last run's hotel, which is still there until the frame
    // ends.
    cHotel* hotel = PlaceHotel(level, 2 * kWidth + 10);
    ASSERT_NE(hotel, nullptr);
    panel->hud.rating = 5;
    Frames(2);
    // The point's list is already empty after the restart, so the walker objects themselves are
    // counted among its children.
    auto walking = [point] {
        size_t count = 0;
        for (cGameObject* child : point->GetChildren())
            count += dynamic_cast<cTouristController*>(child) != nullptr;
        return count;
    };
    EXPECT_EQ(walking(), 0u) << "the walkers of the last run are gone from the island";
    EXPECT_EQ(hotel->tourists, 4);
    EXPECT_EQ(hotel->reserved, 0);
    EXPECT_EQ(WaitingText(), std::to_string(5 - (hotel->tourists + hotel->reserved)));
    EXPECT_EQ(panel->hud.tourists, hotel->tourists + hotel->reserved);
    // Half a second more gives a leftover walker time to act: three of them giving up would pull
    // the count from 4 down to 1.
    Frames(30);
    EXPECT_EQ(panel->hud.tourists, hotel->tourists + hotel->reserved);
    EXPECT_EQ(WaitingText(), "1");
}

} // namespace
