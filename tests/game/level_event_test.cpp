// Level events: when an event fires, which of its targets it acts on, and what each of the five types does
// to the buildings of a running level; timed events fired by the level clock, also when one of them loads
// a new level document from the script it reaches.
#include "game/level_event.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "game/building_manager.h"
#include "game/game_level.h"
#include "game/map_object.h"
#include "game/repairable_building.h"
#include "source/random.h"
#include "source/string_utils.h"
#include "tests/game/level_fixtures.h"
#include "tests/source/directx/model_fixtures.h"

namespace {

// Records the targets it was tested with and executed on; the targets in `passing` pass.
class cProbeEvent : public cLevelEvent {
public:
    // The event gets a null level, which is enough here because neither override below touches
    // one; Advance can be tested without a running game.
    cProbeEvent() : cLevelEvent("probe", nullptr) {}
    const char* GetTypeName() const override { return "probe"; }
    // Each target is noted before it is judged, so `tested` shows how far the walk over the
    // targets went, and a walk that stops early leaves the later names out.
    bool Test(const std::string& target) override {
        tested.push_back(target);
        for (const std::string& pass : passing)
            if (pass == target)
                return true;
        return false;
    }
    void Execute(const std::string& target) override { executed.push_back(target); }

    std::vector<std::string> passing, tested, executed;
};

// Advance takes two kinds of argument. A repeating event gets the seconds passed and adds them to
// accumulatedTime; a one-shot gets the clock's reading and leaves accumulatedTime at 0. In the
// first case the sums are 4, 8 and 12; 12 reaches the period of 10 and the sum goes back to 0, so
// the fourth step ends at 4, where carrying the 2 over would end at 6.
TEST(LevelEventAdvance, RepeatingEventsDropTheOvershootAndOneShotsFireOnceTheClockReachesThem) {
    // A comparison with NaN is false, so neither a sum nor a clock reading ever reaches such a
    // time. The repeating case still adds up its steps, to 200.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct sCase {
        const char* what;
        bool repeating;
        float time;
        std::vector<float> steps;
        // One entry for each step. The one-shot at 30 gives true for 30 and again for 31: Advance
        // keeps no memory of having fired, so whoever calls it has to take a fired one-shot out of
        // its list.
        std::vector<bool> fired;
        float accumulatedAfter;
    } cases[] = {
        {"period 10 by 4s fires on the third, the 2 over is lost", true, 10.0f, {4, 4, 4, 4}, {0, 0, 1, 0}, 4.0f},
        {"period 10 reached exactly", true, 10.0f, {5, 5}, {0, 1}, 0.0f},
        {"period 0 fires on every advance, also with 0", true, 0.0f, {0, 0, 3}, {1, 1, 1}, 0.0f},
        {"a NaN period never fires", true, nan, {100, 100}, {0, 0}, 200.0f},
        {"one-shot at 30 by the clock", false, 30.0f, {29.999f, 30.0f, 31.0f}, {0, 1, 1}, 0.0f},
        {"one-shot at NaN never fires", false, nan, {0, 1e30f}, {0, 0}, 0.0f},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.what);
        cProbeEvent event;
        event.repeating = c.repeating;
        event.time = c.time;
        event.targets = {"x"};
        // The sole target passes, so each firing leads to exactly one Execute and the two counts
        // can be compared below.
        event.passing = {"x"};
        std::vector<bool> fired;
        for (float step : c.steps)
            fired.push_back(event.Advance(step));
        EXPECT_EQ(fired, c.fired);
        EXPECT_FLOAT_EQ(event.accumulatedTime, c.accumulatedAfter);
        EXPECT_EQ(event.executed.size(), static_cast<size_t>(std::count(c.fired.begin(), c.fired.end(), true)));
    }
}

// The `tested` column shows that the walk ends at the first pass: with both a and b passing, b is
// not even tested. With no pass, or no targets at all, nothing is executed, yet the event counts
// as fired.
TEST(LevelEventAdvance, FiringExecutesOnlyTheFirstPassingTargetAndCountsEvenWhenNonePasses) {
    struct sCase {
        std::vector<std::string> targets, passing, tested, executed;
    } cases[] = {
        {{"a", "b"}, {"b"}, {"a", "b"}, {"b"}},
        {{"a", "b"}, {"a", "b"}, {"a"}, {"a"}},
        {{"a", "b"}, {}, {"a", "b"}, {}},
        {{}, {}, {}, {}},
    };
    for (const sCase& c : cases) {
        cProbeEvent event;
        // Repeating or not, one Advance by 5 reaches a time of 5, so every case fires and the
        // cases differ just in their targets.
        event.time = 5.0f;
        event.targets = c.targets;
        event.passing = c.passing;
        EXPECT_TRUE(event.Advance(5.0f)) << "fired, whatever passed";
        EXPECT_EQ(event.tested, c.tested);
        EXPECT_EQ(event.executed, c.executed);
    }
}

// A repairable building whose answers the test sets: earning (a hotel, or an income), protection and
// breakdown.
class cEarner : public cRepairableBuilding {
public:
    cEarner(const std::string& name, cGameObject* level) : cRepairableBuilding(name, level) {}
    // Zero already counts as protected; a building can break only with a value below 0, which is
    // why the tests use -1 for unprotected and 0 or 5 for protected.
    bool CanBreak() const override { return protection < 0.0f; }
    void Break() override { broken = true; }
    bool IsHotel() const override { return hotel; }
    int32_t GetIncome() const override { return income; }

    // The defaults describe a building that can break and that earns, so a freshly placed one is
    // both a candidate and an earner until a test changes it.
    float protection = -1.0f;
    bool hotel = false;
    int32_t income = 10;
};

// Matches the signature the building factory expects. The type name decides the kind: "inn"
// becomes a hotel and any other name a plain building that earns through its income.
cMapObject* MakeEarner(const std::string& type, cGameObject* level) {
    cEarner* earner = new cEarner(type, level);
    earner->hotel = type == "inn";
    return earner;
}

// Records the targets of the level's timed events as they fire.
std::vector<std::string>& Fired() {
    // The list outlives a single test, so SetUp has to clear it; otherwise a test would see the
    // targets noted by the one before.
    static std::vector<std::string> fired;
    return fired;
}

// Test accepts everything, so each firing notes the first target of the event and no other. That
// makes Fired() a record of which events fired and in what order.
class cNoteEvent : public cLevelEvent {
public:
    using cLevelEvent::cLevelEvent;
    const char* GetTypeName() const override { return "note"; }
    bool Test(const std::string& /*target*/) override { return true; }
    void Execute(const std::string& target) override { Fired().push_back(target); }
};

// Matches the signature of the event registry, through which a level document that says
// type="note" gets this class.
cLevelEvent* MakeNote(const std::string& name, cGameLevel* level) {
    return new cNoteEvent(name, level);
}

// OnTouristDrow loads a document from inside the event that called it, so the level's event lists
// are replaced while that event is still executing. The function names must stay as they are
// spelled here, since they are looked up by name.
const char kEventIsleScript[] = R"(
function Initialize() end
function OnForSale(b) mark('OnForSale') end
function OnTouristDrow(h) mark('OnTouristDrow'); load_xml('replacement') end
)";

class LevelEventTest : public game_fixtures::cLevelTest {
protected:
    void SetUp() override {
        cLevelTest::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone, so this one has to
        // look for the failure itself before it uses what the base should have built.
        if (HasFatalFailure())
            return;
        resources.AddModel("field", model_fixtures::FieldModel(400.0f, 300.0f));
        content.DeclareScene("isle",
                             "<object name=\"sea\"/><geometry name=\"field\" model=\"field\" width=\"8\" height=\"6\"/>");
        // The hut carries the nested "sales" node that a sale shows as its sign. The inn and the
        // bar get no such scene, because Run has them made by MakeEarner.
        content.DeclareScene("buildings", "<geometry name=\"hut\"><object name=\"parent\">"
                                          "<object name=\"sales\"><object name=\"buy\"/></object></object>"
                                          "<object name=\"cost\"/></geometry>");
        content.AddXml("building_config", "<building_config>"
                                          "<building name=\"inn\" size=\"1, 1\" pad_type=\"land\"/>"
                                          "<building name=\"bar\" size=\"1, 1\" pad_type=\"land\"/>"
                                          "<building name=\"hut\" size=\"1, 1\" pad_type=\"land\"/>"
                                          "</building_config>");
        Write("isle.lua", kEventIsleScript);
        // The documents in the tests below use this type, so it has to be registered before any of
        // them is loaded.
        cEventRegistry::Instance().Register("note", &MakeNote);
        Fired().clear();
        // A fixed seed makes the random choices the same on each run, so a failure can be
        // repeated.
        RandomSeedWith(7);
    }
    void TearDown() override {
        // The base fixture goes first, so that the models outlive whatever it still holds.
        cLevelTest::TearDown();
        resources.Clear();
    }

    // The level running with its own periodic events gone, so that only the test's fire.
    cGameLevel* Run(const std::string& name = "isle") {
        cGameLevel* level = Begin(name);
        // Null is handed on instead of asserted, because ASSERT needs a function that returns
        // void; each test checks the result itself.
        if (!level)
            return nullptr;
        cBuildingManager* catalogue = cBuildingManager::Instance();
        // Registered after Begin and before any Place, so inns and bars come out as cEarner, while
        // the hut keeps its usual class and is no repairable building.
        catalogue->factory.Register("inn", &MakeEarner);
        catalogue->factory.Register("bar", &MakeEarner);
        DeleteAllPointers(level->periodicEvents);
        return level;
    }
    // The result is null when nothing was built or when the building is not a T, so a test has to
    // check it before use.
    template <class T> T* Place(cGameLevel* level, int32_t cell, const std::string& type) {
        return dynamic_cast<T*>(level->grid.OnBuild(cell, type, true));
    }
    // The event is returned by value and belongs to the test. It is in none of the level's lists,
    // so the level's step does not fire it and the test decides when it acts.
    template <class E> E Event(cGameLevel* level, const std::vector<std::string>& targets, float duration = 0.0f) {
        E event("event", level);
        event.targets = targets;
        event.duration = duration;
        return event;
    }

    model_fixtures::cTestResources resources;
};

// Test and Execute ask different questions. Test wants a building of the target type that could
// break; Execute also wants two earners in the level. That is why a lone bar passes Test and still
// does not break.
TEST_F(LevelEventTest, ABreakdownNeedsTwoEarnersAndHitsAnUnprotectedWorkingBuildingOfTheTarget) {
    cGameLevel* level = Run();
    ASSERT_NE(level, nullptr);
    cEarner* inn = Place<cEarner>(level, 9, "inn");
    cEarner* bar = Place<cEarner>(level, 10, "bar");
    ASSERT_NE(inn, nullptr);
    ASSERT_NE(bar, nullptr);
    struct sCase {
        const char* what;
        void (*prepare)(cEarner* inn, cEarner* bar);
        bool passes;    // Test("bar")
        bool barBreaks; // Execute("bar")
    } cases[] = {
        {"two earners: the bar may break", [](cEarner*, cEarner*) {}, true, true},
        {"a lone earner never breaks", [](cEarner* i, cEarner*) { i->SetPlayerOwn(false); }, true, false},
        {"the bar earns nothing: the hotel earns alone", [](cEarner*, cEarner* b) { b->income = 0; }, true, false},
        {"protected: no candidate, still an earner", [](cEarner*, cEarner* b) { b->protection = 0.0f; }, false,
         false},
        {"broken already", [](cEarner*, cEarner* b) { b->broken = true; }, false, false},
        {"being sold", [](cEarner*, cEarner* b) { b->state = cBuilding::kSelling; }, false, false},
        {"not the player's", [](cEarner*, cEarner* b) { b->SetPlayerOwn(false); }, false, false},
        {"a job shows on the hotel: it still counts as earning",
         [](cEarner* i, cEarner*) { i->progress = new cGameObject("progress", i); }, true, true},
        {"a job shows on the bar: no candidate",
         [](cEarner*, cEarner* b) { b->progress = new cGameObject("progress", b); }, false, false},
    };
    // Both working for the player, unprotected and earning, without a job.
    auto reset = [&] {
        for (cEarner* earner : {inn, bar}) {
            earner->SetPlayerOwn(true);
            earner->broken = false;
            earner->protection = -1.0f;
            earner->income = 10;
            earner->state = cBuilding::kWorking;
            // The pointer is cleared after the delete because reset runs again before the next
            // case and would otherwise delete the same job twice. For a building without a job the
            // delete does nothing.
            delete earner->progress;
            earner->progress = nullptr;
        }
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        c.prepare(inn, bar);
        cBreakdownEvent event = Event<cBreakdownEvent>(level, {"bar"});
        EXPECT_EQ(event.Test("bar"), c.passes);
        // In the "broken already" case the bar is broken before Execute runs, so the check looks
        // for a change and not for the flag alone.
        const bool before = bar->broken;
        event.Execute("bar");
        EXPECT_EQ(bar->broken && !before, c.barBreaks);
        EXPECT_FALSE(inn->broken) << "only the target's type breaks";
    }
    // The last case left a job on the bar, which would keep it from being a candidate in the part
    // below.
    reset();

    // Fired by the level's step: the hut is no repairable kind, so the bar, the second target, breaks.
    cBreakdownEvent* periodic = new cBreakdownEvent("break", level);
    periodic->repeating = true;
    periodic->time = 1.0f;
    periodic->targets = {"hut", "bar"};
    // The hut really stands on the grid, so the first target is passed over for its kind and not
    // because no such building exists.
    ASSERT_NE(Place<cBuilding>(level, 11, "hut"), nullptr);
    level->periodicEvents.push_back(periodic);
    level->startRandomAt = 0.001f;
    // The loop ends as soon as the bar breaks and gives up after 8 steps, so an event that does
    // not fire fails the check below instead of hanging the test.
    for (int i = 0; i < 8 && !bar->broken; ++i)
        Step();
    EXPECT_TRUE(bar->broken);
    EXPECT_FALSE(inn->broken);
}

// The breakdown walks the repairable buildings that stand on the level's grid: one never placed, one taken
// off the grid and one waiting to be deleted are neither chosen nor counted as earners.
TEST_F(LevelEventTest, ABreakdownPassesOverBuildingsOffTheGridOrWaitingToBeDeleted) {
    cGameLevel* level = Run();
    ASSERT_NE(level, nullptr);
    cEarner* inn = Place<cEarner>(level, 9, "inn");
    cEarner* bar = Place<cEarner>(level, 10, "bar");
    cEarner* removed = Place<cEarner>(level, 11, "bar");
    cEarner* dying = Place<cEarner>(level, 12, "bar");
    ASSERT_TRUE(inn && bar && removed && dying);
    // It has the level as its parent but no cell, so a search through the level's children instead
    // of its grid would find it.
    cEarner* loose = static_cast<cEarner*>(MakeEarner("bar", level));
    level->grid.RemoveObject(removed);
    dying->DeleteLater();
    const std::vector<cEarner*> gone{loose, removed, dying};
    cBreakdownEvent event = Event<cBreakdownEvent>(level, {"bar"});

    // The bar on the grid is protected: only the gone ones could break, and none may.
    bar->protection = 0.0f;
    EXPECT_FALSE(event.Test("bar"));
    // A protected bar still earns, so with the inn there are two earners and only the lack of a
    // candidate stops the breakdown. The building is picked at random, so 20 tries make a wrong
    // pick hard to miss.
    for (int i = 0; i < 20; ++i)
        event.Execute("bar");
    for (cEarner* earner : gone)
        EXPECT_FALSE(earner->broken);

    // Without the inn the bar earns alone: the gone ones make no second earner.
    bar->protection = -1.0f;
    // If any of the three gone bars were counted, there would be a second earner and the bar would
    // break here.
    inn->SetPlayerOwn(false);
    EXPECT_TRUE(event.Test("bar"));
    event.Execute("bar");
    EXPECT_FALSE(bar->broken);

    // The counterpart: with the inn earning again the same event does break the bar, so the checks
    // above did not pass merely because the event can do nothing.
    inn->SetPlayerOwn(true);
    event.Execute("bar");
    EXPECT_TRUE(bar->broken);
    for (cEarner* earner : gone)
        EXPECT_FALSE(earner->broken);
}

// Buying a building weighs the HUD's warning again: a broken one bought lights it.
TEST_F(LevelEventTest, BuyingABrokenBuildingLightsTheWarning) {
    cGameLevel* level = Run();
    ASSERT_NE(level, nullptr);
    cEarner* inn = Place<cEarner>(level, 9, "inn");
    ASSERT_NE(inn, nullptr);
    // An inn made by MakeEarner has no sign of its own, so the test hangs one on it before putting
    // it up for sale.
    inn->offerSign = new cGameObject("sales", inn);
    inn->SetPlayerOwn(false);
    // Equal bounds leave one possible price, so 1000 less 100 must give exactly 900.
    inn->minCost = inn->maxCost = 100;
    inn->PutForSale(20.0f);
    inn->broken = true;
    state->money = 1000;
    // Cleared first, so that a lit warning can only come from what follows.
    panel->hud.warningShown = false;
    ASSERT_TRUE(inn->Buy());
    EXPECT_EQ(state->money, 900);
    EXPECT_TRUE(panel->hud.warningShown);
}

TEST_F(LevelEventTest, SalesOfferTheBuildingOnACellForTheDurationOrOneOfATypeForTwentySeconds) {
    cGameLevel* level = Run();
    ASSERT_NE(level, nullptr);
    cBuilding* hut = Place<cBuilding>(level, 9, "hut");
    // The statue is not the player's but stands on no cell, and the sales by type below do not
    // find it.
    cBuilding* untyped = new cBuilding("statue", level);
    ASSERT_NE(hut, nullptr);
    hut->SetPlayerOwn(false);
    untyped->SetPlayerOwn(false);

    // The cell index is read from the leading digits; a building of the player's or on offer is no sale.
    struct sCase {
        const char* target;
        bool owned;
        bool passes;
    } cases[] = {
        {"9", false, true},   {"9abc", false, true}, {"0009", false, true}, {"8", false, false},
        {"abc", false, false}, {"", false, false},    {"-9", false, false},  {"99999999999", false, false},
        {"9", true, false},
    };
    // "9abc" and "0009" both read as 9, where the hut stands. Cell 8 is empty, and so is cell 0,
    // which the empty target names; the last number is too large for a 32-bit index.
    for (const sCase& c : cases) {
        hut->SetPlayerOwn(c.owned);
        EXPECT_EQ(Event<cBuildingSaleEvent>(level, {c.target}).Test(c.target), c.passes) << c.target;
    }
    hut->SetPlayerOwn(false);
    cBuildingSaleEvent sale = Event<cBuildingSaleEvent>(level, {"9x"}, 35.0f);
    // The 100 is the clock reading that makes the event fire; the length of the offer comes from
    // the 35 given as its duration.
    EXPECT_TRUE(sale.Advance(100.0f));
    EXPECT_FLOAT_EQ(hut->offerTime, 35.0f) << "the event's duration";
    ASSERT_NE(hut->offerSign, nullptr);
    EXPECT_TRUE(hut->offerSign->properties.visible);
    EXPECT_FALSE(sale.Test("9")) << "on offer already";
    // The script hears of the sale once, from the firing; the many calls of Test before it left no
    // mark.
    EXPECT_EQ(game_fixtures::Marks(), (std::vector<std::string>{"OnForSale"}));

    // An empty target names cell 0: it passes when cell 0 holds an offer, but nothing is offered.
    hut->offerSign->SetVisible(false);
    level->grid.RemoveObject(hut);
    ASSERT_NE(level->grid.OnBuild(0, "hut", true), nullptr);
    cBuilding* atZero = dynamic_cast<cBuilding*>(level->grid.FindObjectAtCell(0));
    ASSERT_NE(atZero, nullptr);
    atZero->SetPlayerOwn(false);
    EXPECT_TRUE(sale.Test(""));
    sale.Execute("");
    // IsAvailable is true while a building can still be put on offer, so true here means that
    // Execute left it alone.
    EXPECT_TRUE(atZero->IsAvailable()) << "not offered";

    // By type: 20 s whatever the duration; an object without a type matches every target.
    cSaleByTypeEvent byType = Event<cSaleByTypeEvent>(level, {"inn"}, 99.0f);
    EXPECT_FALSE(byType.Test("inn"));
    // With the first hut gone, the one on cell 20 is the only hut, so once it is on offer the type
    // has nothing left to sell.
    level->grid.RemoveObject(atZero);
    EXPECT_TRUE(Place<cBuilding>(level, 20, "hut") != nullptr);
    cBuilding* hut20 = dynamic_cast<cBuilding*>(level->grid.FindObjectAtCell(20));
    hut20->SetPlayerOwn(false);
    EXPECT_TRUE(byType.Test("hut"));
    EXPECT_FALSE(byType.Test("inn"));
    byType.Execute("hut");
    EXPECT_FLOAT_EQ(hut20->offerTime, 20.0f);
    EXPECT_FALSE(byType.Test("hut")) << "its only building is on offer now";
    delete untyped;
}

TEST_F(LevelEventTest, SalesOnAGridWithoutColumnsFindNothing) {
    // A level without a field: no columns, though a damaged list may still hold cells.
    content.DeclareScene("bare", "<object name=\"sea\"/>");
    Write("bare.lua", kEventIsleScript);
    cGameLevel* level = Run("bare");
    ASSERT_NE(level, nullptr);
    // Four cells put the indexes 0 and 3 inside the list, so a check against its size alone would
    // let them through. Splitting an index into row and column would then divide by a width of 0.
    level->grid.cells.assign(4, sCell());
    ASSERT_EQ(level->grid.GetWidth(), 0);
    cBuildingSaleEvent sale = Event<cBuildingSaleEvent>(level, {"0"}, 5.0f);
    EXPECT_FALSE(sale.Test("0"));
    EXPECT_FALSE(sale.Test("3"));
    // The event still counts as fired although it found nothing to offer.
    EXPECT_TRUE(sale.Advance(1.0f));
    level->grid.cells.clear();
}

TEST_F(LevelEventTest, TheStockCheckFindsThePlayersWorkingHotelsAndChangesNothing) {
    cGameLevel* level = Run();
    ASSERT_NE(level, nullptr);
    cEarner* inn = Place<cEarner>(level, 9, "inn");
    cEarner* bar = Place<cEarner>(level, 10, "bar");
    ASSERT_NE(inn, nullptr);
    ASSERT_NE(bar, nullptr);
    cRunOutOfStockEvent refill = Event<cRunOutOfStockEvent>(level, {"bar", "inn"});
    // A newly placed inn is the player's and working, so it passes with no further setup.
    EXPECT_TRUE(refill.Test("inn"));
    EXPECT_FALSE(refill.Test("bar")) << "no hotel";
    EXPECT_FALSE(refill.Test("in")) << "whole names only";
    inn->broken = true;
    EXPECT_FALSE(refill.Test("inn"));
    inn->broken = false;
    inn->SetPlayerOwn(false);
    EXPECT_FALSE(refill.Test("inn"));
    inn->SetPlayerOwn(true);
    const int32_t money = state->money;
    // An event whose time was not set fires at 0. The inn passes, so Execute does run, and the
    // checks after it show that neither the money nor the inn changed.
    EXPECT_TRUE(refill.Advance(0.0f));
    EXPECT_EQ(state->money, money);
    EXPECT_FALSE(inn->broken);
}

TEST_F(LevelEventTest, TimedEventsFireInClockOrderMergedByTimeAndTypeAndAnUnreachableTimeHoldsNothingBack) {
    cGameLevel* level = Run();
    ASSERT_NE(level, nullptr);
    content.AddXml("timed", "<level><events>"
                            "<e time=\"30\" type=\"note\" target=\"30a\"/>"
                            "<e time=\"10\" type=\"note\" target=\"10\"/>"
                            "<e time=\"30\" type=\"note\" target=\"30b\"/>"
                            "<e time=\"20\" type=\"note\" target=\"20\"/>"
                            "</events></level>");
    ASSERT_TRUE(level->LoadXml("timed"));
    // Four entries become three: both notes at 30 share a time and a type, so they merge, with
    // their targets in document order, and the list is sorted to 10, 20, 30.
    ASSERT_EQ(level->timedEvents.size(), 3u);
    EXPECT_EQ(level->timedEvents[2]->targets, (std::vector<std::string>{"30a", "30b"}));
    // A time the clock never reaches, at the front of the walk (the document refuses one; a hand-made list
    // may hold it).
    cNoteEvent* never = new cNoteEvent("event", level);
    never->time = std::numeric_limits<float>::quiet_NaN();
    never->targets = {"never"};
    level->timedEvents.insert(level->timedEvents.begin(), never);
    // Both lists now point to the same events. Firing takes entries out of the pending list, while
    // timedEvents keeps them all.
    level->pendingTimedEvents = level->timedEvents;
    level->levelClock = 0.0f;

    std::vector<std::pair<float, std::vector<std::string>>> seen;
    std::string log = game_fixtures::CaptureLog([&] {
        for (int i = 0; i < 130; ++i) { // 32.5 s
            const size_t before = Fired().size();
            // A quarter of a second has an exact binary value, so the clock lands on 10, 20 and 30
            // without rounding.
            Step(0.25f);
            // Only the entries added by this step are copied, together with the clock after it, so
            // two events fired in one step would show up as one record.
            if (Fired().size() != before)
                seen.push_back({level->levelClock, std::vector<std::string>(Fired().begin() + before, Fired().end())});
        }
    });
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_FLOAT_EQ(seen[0].first, 10.0f);
    EXPECT_EQ(seen[0].second, (std::vector<std::string>{"10"}));
    EXPECT_FLOAT_EQ(seen[1].first, 20.0f);
    EXPECT_FLOAT_EQ(seen[2].first, 30.0f);
    EXPECT_EQ(seen[2].second, (std::vector<std::string>{"30a"})) << "one firing acts on the first target";
    EXPECT_TRUE(level->pendingTimedEvents.empty());
    // The three events from the document and the one put in by hand.
    EXPECT_EQ(level->timedEvents.size(), 4u) << "kept for the next run";
    EXPECT_NE(log.find("no usable time"), std::string::npos) << log;
}

TEST_F(LevelEventTest, ADrowningEventWhoseScriptLoadsANewDocumentLeavesNothingBehindThatPointsAtTheOldEvents) {
    cGameLevel* level = Run();
    ASSERT_NE(level, nullptr);
    // One free water cell for the drowning; the script's "OnTouristDrow" loads another document.
    level->grid.cells[10].water = 1;
    content.AddXml("drowning", "<level><events>"
                               "<e time=\"1\" type=\"drown_tourist\" target=\"1\"/>"
                               "<e time=\"2\" type=\"note\" target=\"old\"/>"
                               "</events></level>");
    content.AddXml("replacement", "<level><events>"
                                  "<e time=\"0\" type=\"note\" target=\"due already\"/>"
                                  "<e time=\"5\" type=\"note\" target=\"new\"/>"
                                  "</events></level>");
    ASSERT_TRUE(level->LoadXml("drowning"));
    // The drowning fires at 1 s and the script swaps the documents. The note at 2 s goes with the
    // old list, "due already" at 0 s lies behind the clock and is skipped, and "new" fires at 5 s,
    // within the 6 s stepped.
    level->pendingTimedEvents = level->timedEvents;
    level->levelClock = 0.0f;
    for (int i = 0; i < 24; ++i) // 6 s
        Step(0.25f);
    EXPECT_EQ(game_fixtures::Marks(), (std::vector<std::string>{"OnTouristDrow"}));
    // The old events are replaced while one of them is still executing, so they cannot simply be
    // deleted on the spot; by the end of the steps none may be left waiting.
    EXPECT_TRUE(level->retiredTimedEvents.empty());
    EXPECT_EQ(Fired(), (std::vector<std::string>{"new"})) << "the old list is gone; only the new future fires";
    // Both new events stay in the list, also the one that was skipped because its time had passed.
    ASSERT_EQ(level->timedEvents.size(), 2u);
    EXPECT_TRUE(level->pendingTimedEvents.empty());
}

TEST_F(LevelEventTest, MergedTargetsActOnTheFirstTargetThatPassesItsTestHoweverManyThereAre) {
    cGameLevel* level = Run();
    ASSERT_NE(level, nullptr);
    cEarner* inn = Place<cEarner>(level, 9, "inn");
    cEarner* bar = Place<cEarner>(level, 10, "bar");
    cBuilding* hut = Place<cBuilding>(level, 11, "hut");
    ASSERT_TRUE(inn && bar && hut);
    // Many targets that name nothing, with the real ones (types and cells) scattered among them.
    std::vector<std::string> targets;
    for (int i = 0; i < 300; ++i) {
        targets.push_back("kind" + std::to_string(i));
        if (i % 60 == 17)
            for (const char* real : {"hut", "9", "bar", "inn", "11", "", "10"})
                if (static_cast<int>(targets.size()) % 7 == i % 7)
                    targets.push_back(real);
    }
    // The order differs from that of the cells, so the list has to decide. With none of the
    // buildings the player's, a sale by cell picks "11", the hut, although cells 9 and 10 hold
    // buildings on sale terms too.
    for (const char* real : {"11", "bar", "inn", "hut", "9", "10"})
        targets.push_back(real);
    const struct {
        const char* what;
        bool innOwned, barOwned, hutOwned, innBroken, barProtected;
    } states[] = {
        {"all the player's", true, true, true, false, false},
        {"none the player's", false, false, false, false, false},
        {"the inn broken, the bar protected", true, true, false, true, true},
        {"only the hut offered", true, true, false, false, false},
    };
    for (const auto& state : states) {
        SCOPED_TRACE(state.what);
        inn->SetPlayerOwn(state.innOwned);
        bar->SetPlayerOwn(state.barOwned);
        hut->SetPlayerOwn(state.hutOwned);
        inn->broken = state.innBroken;
        bar->protection = state.barProtected ? 5.0f : -1.0f;
        // The rvalue reference lets one lambda take a temporary of each event class and still call
        // its own overrides.
        const auto check = [&](cLevelEvent&& event) {
            SCOPED_TRACE(event.GetTypeName());
            // The plain walk over the targets sets the standard. Pointers are compared, not texts,
            // so FirstPassing must return the very element in the event's own list, and null when
            // none passes.
            const std::string* expected = nullptr;
            for (const std::string& target : event.targets)
                if (event.Test(target)) {
                    expected = &target;
                    break;
                }
            EXPECT_EQ(event.FirstPassing(), expected) << (expected ? *expected : "none");
        };
        check(Event<cBreakdownEvent>(level, targets));
        check(Event<cRunOutOfStockEvent>(level, targets));
        check(Event<cSaleByTypeEvent>(level, targets));
        check(Event<cBuildingSaleEvent>(level, targets));
        check(Event<cDrownTouristEvent>(level, targets));
    }

    // Firing offers the building of the first target that has one, not of the first that names a type.
    inn->SetPlayerOwn(true);
    bar->SetPlayerOwn(false);
    hut->SetPlayerOwn(false);
    // 2000 names without a building stand in front. Hut and bar could both be sold, and the hut
    // wins because it comes first in the list.
    std::vector<std::string> sale(2000, "pier");
    sale.push_back("hut");
    sale.push_back("bar");
    EXPECT_TRUE(Event<cSaleByTypeEvent>(level, sale).Advance(0.0f));
    EXPECT_FLOAT_EQ(hut->offerTime, cSaleByTypeEvent::kSaleTime);
    EXPECT_TRUE(bar->IsAvailable()) << "only one target acts";
}

TEST_F(LevelEventTest, TimedEventsDueInOneFrameAllFireInTimeOrderAndADocumentHoldsOnlyTheEarliest) {
    cGameLevel* level = Run();
    ASSERT_NE(level, nullptr);
    // More events than a document may hold, in a shuffled order of times 1, 2, 3, ...
    const int count = static_cast<int>(cGameLevel::kMaxTimedEvents) + 40;
    std::string document = "<level><events>";
    for (int i = 0; i < count; ++i) {
        const int time = (i * 45) % count + 1; // 45 shares no factor with the count: every time once
        document += "<e time=\"" + std::to_string(time) + "\" type=\"note\" target=\"" +
                    std::to_string(time) + "\"/>";
    }
    content.AddXml("crowded", document + "</events></level>");
    const std::string log = game_fixtures::CaptureLog([&] { ASSERT_TRUE(level->LoadXml("crowded")); });
    EXPECT_NE(log.find("more than " + std::to_string(cGameLevel::kMaxTimedEvents) + " timed events"), std::string::npos)
        << log;
    ASSERT_EQ(level->timedEvents.size(), cGameLevel::kMaxTimedEvents);
    // The last time kept equals the limit, so the 40 latest were dropped, not the 40 that came
    // last in the document.
    EXPECT_FLOAT_EQ(level->timedEvents.back()->time, static_cast<float>(cGameLevel::kMaxTimedEvents));

    // The clock passes the first half, then all the rest: each frame fires every event due, in time order.
    // (The first frame starts the game, which sets the clock to 0.)
    Step(0.25f);
    ASSERT_TRUE(level->started);
    level->pendingTimedEvents = level->timedEvents;
    const size_t half = cGameLevel::kMaxTimedEvents / 2;
    // The step adds another 0.25, so the clock stands at half + 0.5: the event at half is due and
    // the one at half + 1 is not.
    level->levelClock = static_cast<float>(half) + 0.25f;
    Step(0.25f);
    ASSERT_EQ(Fired().size(), half);
    EXPECT_EQ(level->pendingTimedEvents.size(), cGameLevel::kMaxTimedEvents - half);
    EXPECT_FLOAT_EQ(level->pendingTimedEvents.front()->time, static_cast<float>(half + 1));
    level->levelClock = 1.0e6f;
    Step(0.25f);
    std::vector<std::string> expected;
    for (size_t time = 1; time <= cGameLevel::kMaxTimedEvents; ++time)
        expected.push_back(std::to_string(time));
    // Fired() holds the targets of both frames, so this checks the order within each frame as well
    // as across the two.
    EXPECT_EQ(Fired(), expected);
    EXPECT_TRUE(level->pendingTimedEvents.empty());
    EXPECT_EQ(level->timedEvents.size(), cGameLevel::kMaxTimedEvents) << "kept for the next run";
}

} // namespace
