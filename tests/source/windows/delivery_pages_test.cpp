// The material and worker pages and the tourist meter on the headless engine: offers set by the level
// scripts, the research flags that steer the material page, deliveries and hires with their clocks, their
// payment and what they deliver, and the figures the meter draws, read from the recorded draws.
#include "source/windows/material_page.h"
#include "source/windows/tourist_meter.h"
#include "source/windows/worker_page.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/headless_gpu.h"
#include "source/windows/game_hud.h"
#include "tests/game/game_fixtures.h"
#include "tests/source/directx/model_fixtures.h"

namespace {

namespace hl = platform::headless;

// Builds both pages by hand below a bare panel, without the game's own panel code. Refreshes and
// time steps therefore happen only where a test calls Update, and clicks only where it calls OnBuy
// or OnHire.
class DeliveryPagesTest : public game_fixtures::cGameTest {
protected:
    void SetUp() override {
        cGameTest::SetUp();
        // A failed ASSERT in the base SetUp returns from that function only, so without this check
        // the lines below would go on with a half-built game.
        if (HasFatalFailure())
            return;
        state = Player();
        ASSERT_NE(state, nullptr);
        // The panel's part the pages reach: the plate "back_4" with its clock.
        panel = new cGameObject("game_panel", manager->GetRoot());
        cGameObject* back = new cGameObject("back_4", panel);
        new cGameObject("clock", back);
        materials = new cMaterialPage("page_4", panel);
        // The children go in before OnCreate, which is where the page picks up its buttons and
        // clocks. The bonus button comes last and counts as an ordinary entry of the button list
        // too.
        for (const char* name : {"material_button_0", "material_button_1", "material_button_bonus"})
            Button(materials, name);
        new cGameObject("build_progress", materials);
        new cGameObject("clock_big", materials);
        materials->OnCreate();
        workers = new cWorkerPage("page_5", panel);
        for (const char* name : {"worker_button_0", "worker_button_1"})
            Button(workers, name);
        new cGameObject("build_progress", workers);
        workers->OnCreate();
        lua = Lua();
    }

    static cGameObject* Button(cGameObject* page, const std::string& name) {
        cGameObject* button = new cGameObject(name, page);
        new cGameObject("lot", button);
        new cGameObject("price", button);
        return button;
    }
    static std::string Text(cGameObject* button, const char* child) {
        return button->node->FindChild(child)->properties.GetProperty("text");
    }
    // Runs the page until the delivery is over; the seconds it took, or -1 past a minute.
    static float SecondsToDeliver(cGameObject* page, const int32_t& slot, float dt = 0.25f) {
        // The slot is a reference to the page's own field, so the loop sees the page set it back
        // to -1; a copy would never change. The result is a whole number of steps, and 0 if
        // nothing is running. The default step of 0.25 is exact in binary, so the sums can be
        // compared with EXPECT_EQ.
        float seconds = 0.0f;
        while (slot >= 0) {
            if (seconds > 60.0f)
                return -1.0f;
            page->Update(dt);
            seconds += dt;
        }
        return seconds;
    }

    cGameState* state = nullptr;
    cGameObject* panel = nullptr;
    cMaterialPage* materials = nullptr;
    cWorkerPage* workers = nullptr;
    cScriptInterface* lua = nullptr;
};

TEST_F(DeliveryPagesTest, TheOffersFollowTheConfigurationAndTheResearchFlags) {
    ASSERT_EQ(materials->buttons.size(), 3u);
    EXPECT_EQ(materials->buttons.back()->name, "material_button_bonus");
    // The plain call fills the base offer and the current one, the call with true only the current
    // one. The order matters: the other way round, the plain call would set the current amount
    // back to 50.
    ASSERT_TRUE(Run(lua, "material_config(1, 50, 300, 20.0) material_config(1, 80, 300, 20.0, true)"));
    struct sCase {
        const char* what;
        int mat1, mat3; // -1 missing, 0 false, 1 true
        const char* lot;
        bool bonusShown;
    } cases[] = {
        {"flags missing", -1, -1, "x80", true},
        {"bonus offers off", 1, 0, "x50", true},
        {"bonus offers on", 1, 1, "x80", true},
        {"no bonus button", 0, 1, "x80", false},
    };
    // mat_1 decides whether the bonus button shows, and mat_3 whether the page offers the current
    // pack (80) or the base pack (50). A missing flag counts as true for both, which is why the
    // first case looks like the third.
    for (const sCase& c : cases) {
        // Cleared for each case, because a flag left over from the one before would no longer be
        // missing, and missing is not the same as false here.
        state->technologies.clear();
        if (c.mat1 >= 0)
            state->technologies["mat_1"] = c.mat1 == 1;
        if (c.mat3 >= 0)
            state->technologies["mat_3"] = c.mat3 == 1;
        // A negative step is how these tests ask for a refresh: the page rewrites its buttons from
        // the offers, the flags and the money.
        materials->Update(-1.0f);
        EXPECT_EQ(materials->baseOffers[1].amount, 50) << c.what;
        EXPECT_EQ(materials->currentOffers[1].amount, 80) << c.what;
        EXPECT_EQ(Text(materials->buttons[1], "lot"), c.lot) << c.what;
        EXPECT_EQ(Text(materials->buttons[1], "price"), "300") << c.what;
        EXPECT_EQ(Text(materials->buttons[0], "lot"), "x0") << c.what << ": unset offers are zero";
        EXPECT_EQ(materials->bonusButton->properties.visible, c.bonusShown) << c.what;
    }

    // A price the money cannot meet disables its button until the money grows and the page refreshes.
    state->money = 299;
    // 299 against a price of 300 is the nearest miss, and 300 below shows that the exact price is
    // enough. Button 0 stays enabled throughout, as its unset offer costs 0.
    materials->Update(-1.0f);
    EXPECT_FALSE(materials->buttons[1]->properties.enabled);
    EXPECT_TRUE(materials->buttons[0]->properties.enabled);
    state->money = 300;
    materials->Update(-1.0f);
    EXPECT_TRUE(materials->buttons[1]->properties.enabled);

    // Worker offers write their button at once; slots outside the buttons change nothing.
    ASSERT_TRUE(Run(lua, "worker_config(1, 2, 150, 10.0)"));
    EXPECT_EQ(Text(workers->buttons[1], "lot"), "x2");
    EXPECT_EQ(Text(workers->buttons[1], "price"), "150");
    // There are two worker buttons (slots 0 and 1) and three material buttons (0 to 2), so 2 and 3
    // are the first slots past the end, and -1 lies before the start. An ASSERT failing inside the
    // lambda leaves only the lambda; the checks after it still run.
    const std::string log = Logged([&] {
        ASSERT_TRUE(
            Run(lua, "worker_config(2, 9, 9, 9) worker_config(-1, 9, 9, 9) material_config(3, 9, 9, 9)"));
    });
    EXPECT_NE(log.find("worker_config: slot 2"), std::string::npos) << log;
    EXPECT_NE(log.find("material_config: slot 3"), std::string::npos) << log;
    EXPECT_EQ(workers->offers[0].amount, 0);
    EXPECT_EQ(workers->offers[1].amount, 2);
}

TEST_F(DeliveryPagesTest, LearnedFasterDeliveriesTakeLongerAndEveryRunDeliversOnceItsPaid) {
    ASSERT_TRUE(Run(lua, "material_config(0, 50, 300, 20.0)"));
    // Kept as it has always been: the "faster deliveries" research stretches a 20 s delivery to 26.7 s.
    struct sCase {
        const char* what;
        int mat2;
        float seconds;
    } cases[] = {
        {"mat_2 missing", -1, 26.75f}, {"mat_2 learned", 1, 26.75f}, {"mat_2 not learned", 0, 20.0f}};
    // With steps of 0.25 s the stretched delivery is not over after 106 steps (26.5 s) and ends in
    // the 107th, at 26.75 s. Unstretched, 20 s are exactly 80 steps. A missing mat_2 counts as
    // learned.
    for (const sCase& c : cases) {
        state->technologies.clear();
        if (c.mat2 >= 0)
            state->technologies["mat_2"] = c.mat2 == 1;
        state->money = 1000;
        state->materials = 5;
        materials->Update(-1.0f);
        // The price is taken at the click, 1000 - 300 = 700, while the pack arrives only when the
        // clock has run out, 5 + 50 = 55. In between, the buttons give way to the clocks.
        materials->OnBuy(materials->buttons[0]);
        EXPECT_EQ(materials->deliverySlot, 0) << c.what;
        EXPECT_EQ(state->money, 700) << c.what;
        for (cGameObject* button : materials->buttons)
            EXPECT_FALSE(button->properties.visible) << c.what << ": " << button->name;
        for (cGameObject* clock : materials->clocks) {
            ASSERT_NE(clock, nullptr);
            EXPECT_TRUE(clock->properties.visible) << c.what;
        }
        EXPECT_EQ(SecondsToDeliver(materials, materials->deliverySlot), c.seconds) << c.what;
        EXPECT_EQ(state->materials, 55) << c.what;
        for (cGameObject* clock : materials->clocks)
            EXPECT_FALSE(clock->properties.visible) << c.what;
        for (cGameObject* button : materials->buttons)
            EXPECT_TRUE(button->properties.visible) << c.what << ": " << button->name;
    }
}

TEST_F(DeliveryPagesTest, AHireRunsBesideADeliveryAndBringsItsWorkers) {
    ASSERT_TRUE(Run(lua, "material_config(1, 40, 200, 20.0) worker_config(0, 2, 100, 5.0)"));
    state->money = 1000;
    state->workers = 3;
    // Set to false explicitly, since a missing flag would stretch the delivery and the 14 s
    // expected further down would be wrong.
    state->technologies["mat_2"] = false;
    materials->Update(-1.0f);
    workers->Update(-1.0f);
    materials->OnBuy(materials->buttons[1]);
    // One second of delivery before the hire begins keeps the two clocks apart, so a page that
    // counted on the other's time would show up in the figures below.
    materials->Update(1.0f);
    workers->OnHire(workers->buttons[0]);
    EXPECT_EQ(state->money, 700);
    EXPECT_EQ(workers->hireSlot, 0);
    EXPECT_TRUE(workers->progressObject->properties.visible);
    // 20 steps of 0.25 s are the 5 s of the hire. The delivery has then run 1 + 5 = 6 of its 20 s,
    // which leaves the 14 s measured below.
    for (int i = 0; i < 20; ++i) {
        materials->Update(0.25f);
        workers->Update(0.25f);
    }
    EXPECT_EQ(workers->hireSlot, -1) << "the hire ends after its own 5 s";
    EXPECT_EQ(state->workers, 5);
    EXPECT_FALSE(workers->progressObject->properties.visible);
    EXPECT_EQ(materials->deliverySlot, 1) << "the delivery still runs";
    for (cGameObject* button : materials->buttons)
        EXPECT_FALSE(button->properties.visible) << button->name;

    // Hidden (another page shows), the material page keeps counting as the panel updates it.
    materials->SetVisible(false);
    EXPECT_EQ(SecondsToDeliver(materials, materials->deliverySlot), 14.0f);
    EXPECT_EQ(state->materials, 40);
}

// The page was refreshed while the money covered the price; the money went before the click reached it (the
// page refreshes only when the panel asks). The click starts nothing and the button greys.
TEST_F(DeliveryPagesTest, AClickTheMoneyNoLongerCoversStartsNothingAndGreysItsButton) {
    ASSERT_TRUE(Run(lua, "material_config(0, 40, 300, 20.0) worker_config(0, 2, 300, 5.0)"));
    // The table lets both pages go through the same steps. The slot is a reference, so each check
    // reads the page's present state and not the value from when the table was built. The lambdas
    // capture nothing, which is what lets them convert to plain function pointers; each casts to
    // the page type of its own row.
    struct sCase {
        const char* what;
        cGameObject* page;
        const int32_t& slot;
        void (*click)(cGameObject* page, cGameObject* button);
        cGameObject* button;
    } cases[] = {
        {"material pack", materials, materials->deliverySlot,
         [](cGameObject* page, cGameObject* button) { static_cast<cMaterialPage*>(page)->OnBuy(button); },
         materials->buttons[0]},
        {"workers", workers, workers->hireSlot,
         [](cGameObject* page, cGameObject* button) { static_cast<cWorkerPage*>(page)->OnHire(button); },
         workers->buttons[0]},
    };
    state->materials = 0;
    state->workers = 0;
    state->technologies["mat_2"] = false;
    for (const sCase& c : cases) {
        // Set anew for each case, as the case before has spent everything. 500 covers the price of
        // 300, so the refresh enables the button; taking 250 away leaves it enabled but no longer
        // affordable.
        state->money = 500;
        const int32_t materialsBefore = state->materials, workersBefore = state->workers;
        c.page->Update(-1.0f);
        ASSERT_TRUE(c.button->properties.enabled) << c.what;
        ChangeMoney(-250);
        c.click(c.page, c.button);
        EXPECT_EQ(c.slot, -1) << c.what << ": nothing is on its way";
        EXPECT_EQ(state->money, 250) << c.what;
        EXPECT_FALSE(c.button->properties.enabled) << c.what << ": greyed as the money now says";
        EXPECT_TRUE(c.button->properties.visible) << c.what;
        // With the slot at -1 this returns 0 without updating the page even once, so the two
        // checks after it show that the click itself delivered nothing.
        EXPECT_EQ(SecondsToDeliver(c.page, c.slot), 0.0f) << c.what;
        EXPECT_EQ(state->materials, materialsBefore) << c.what;
        EXPECT_EQ(state->workers, workersBefore) << c.what;

        // With the money back the same click is paid once and delivers once.
        ChangeMoney(50);
        c.page->Update(-1.0f);
        c.click(c.page, c.button);
        EXPECT_EQ(c.slot, 0) << c.what;
        EXPECT_EQ(state->money, 0) << c.what;
        c.click(c.page, c.button);
        EXPECT_EQ(state->money, 0) << c.what << ": one delivery at a time";
        EXPECT_GT(SecondsToDeliver(c.page, c.slot), 0.0f) << c.what;
    }
    EXPECT_EQ(state->materials, 40);
    EXPECT_EQ(state->workers, 2);
}

// Neither NaN nor infinity can be counted down: comparisons such as less-than are false for NaN,
// and infinity minus any step is still infinity. Such a time has to be treated as zero when the
// order starts, or the slot would stay taken for good.
TEST_F(DeliveryPagesTest, ADeliveryTimeThatIsNoPositiveNumberDeliversAtOnce) {
    const float times[] = {-5.0f, 0.0f, std::numeric_limits<float>::quiet_NaN(),
                           std::numeric_limits<float>::infinity()};
    for (float time : times) {
        // Written straight into the fields, so the times reach the pages without passing through
        // the script functions. Both material offers are set, so it does not matter which of them
        // the flags choose.
        materials->baseOffers[0] = materials->currentOffers[0] = {10, 100, time};
        workers->offers[0] = {1, 100, time};
        state->money = 1000;
        state->materials = 0;
        state->workers = 0;
        state->technologies.clear();
        materials->Update(-1.0f);
        materials->OnBuy(materials->buttons[0]);
        workers->OnHire(workers->buttons[0]);
        // A step of zero seconds is enough to finish both orders. Each cost 100, so 1000 - 200 =
        // 800 is left.
        materials->Update(0.0f);
        workers->Update(0.0f);
        EXPECT_EQ(materials->deliverySlot, -1) << time;
        EXPECT_EQ(workers->hireSlot, -1) << time;
        EXPECT_EQ(state->materials, 10) << time;
        EXPECT_EQ(state->workers, 1) << time;
        EXPECT_EQ(state->money, 800) << time;
    }
}

TEST_F(DeliveryPagesTest, ShownClocksFinishHidingBeforeTheDeliveryCompletesAndAResetDeliversNothing) {
    cGameObject* big = materials->node->FindChild("clock_big");
    // The clips are given only to the page's own clock. "hide" lasts 1 s on purpose, so that
    // waiting for it can be told from the 2 s of the delivery itself.
    GiveClips(big, {{"build", 2.0f, false}, {"hide", 1.0f, false}});
    materials->baseOffers[0] = materials->currentOffers[0] = {10, 0, 2.0f};
    state->technologies["mat_2"] = false;
    state->materials = 0;
    materials->Update(-1.0f);
    materials->OnBuy(materials->buttons[0]);
    EXPECT_FALSE(big->motions->IsMotionPlaying()) << "the clock rests at its start";
    // 2 s of delivery, then the shown clock's 1 s "hide".
    EXPECT_EQ(SecondsToDeliver(materials, materials->deliverySlot), 3.0f);
    EXPECT_EQ(state->materials, 10);

    // The same with the page hidden: its clock is not on screen and holds nothing back.
    materials->OnBuy(materials->buttons[0]);
    materials->SetVisible(false);
    EXPECT_EQ(SecondsToDeliver(materials, materials->deliverySlot), 2.0f);
    EXPECT_EQ(state->materials, 20);

    // A level start resets a running delivery without delivering.
    materials->SetVisible(true);
    materials->OnBuy(materials->buttons[0]);
    workers->OnHire(workers->buttons[0]);
    materials->Reset();
    workers->Reset();
    EXPECT_EQ(materials->deliverySlot, -1);
    EXPECT_EQ(workers->hireSlot, -1);
    for (cGameObject* clock : materials->clocks)
        EXPECT_FALSE(clock->properties.visible);
    for (cGameObject* button : materials->buttons)
        EXPECT_TRUE(button->properties.visible);
    // 5 s is longer than a whole run of 2 s plus the 1 s "hide", so a delivery that had survived
    // the reset would have raised the 20 by now.
    materials->Update(5.0f);
    EXPECT_EQ(state->materials, 20);
}

TEST_F(DeliveryPagesTest, TheLatestPagesKeepTheScriptFunctionsWhenOlderOnesGo) {
    // A second panel's pages (a level run again builds them anew) take the functions over; the old pages
    // going does not take them away.
    cMaterialPage* newer = new cMaterialPage("page_4", panel);
    Button(newer, "material_button_0");
    newer->OnCreate();
    cWorkerPage* newerWorkers = new cWorkerPage("page_5", panel);
    Button(newerWorkers, "worker_button_0");
    newerWorkers->OnCreate();
    delete materials;
    delete workers;
    cScriptInterface* later = Lua();
    ASSERT_TRUE(Run(later, "material_config(0, 7, 70, 1.0) worker_config(0, 3, 30, 1.0)"));
    EXPECT_EQ(newer->baseOffers[0].amount, 7);
    EXPECT_EQ(newerWorkers->offers[0].amount, 3);
    delete newer;
    delete newerWorkers;
    cScriptInterface* last = Lua();
    // The result of Run is left unchecked because the chunk is meant to fail: calling a global
    // that is nil raises a Lua error that names it, and that ends the chunk before worker_config
    // is reached.
    const std::string log =
        Logged([&] { Run(last, "material_config(0, 1, 1, 1) worker_config(0, 1, 1, 1)"); });
    EXPECT_NE(log.find("material_config"), std::string::npos) << "no page, no function: " << log;
}

// Checks the meter through the draw calls the headless GPU records. The figures are not objects of
// their own in the tree, so their places can only be read from the world matrices of the draws.
class TouristMeterTest : public game_fixtures::cGameTest {
protected:
    void SetUp() override {
        cGameTest::SetUp();
        if (HasFatalFailure())
            return;
        // A meter 100 units wide, figures 20 units wide.
        resources.AddModel("meter", model_fixtures::FieldModel(50.0f, 10.0f));
        resources.AddModel("figure", model_fixtures::FieldModel(10.0f, 10.0f));
    }
    void TearDown() override {
        cGameTest::TearDown();
        // Cleared only after the base has torn down, so the models outlast whatever the base still
        // does with objects that use them.
        resources.Clear();
    }
    cTouristMeter* Meter() {
        cTouristMeter* meter = new cTouristMeter("meter", manager->GetRoot());
        meter->SetModel("meter");
        cMatrix at;
        // With its half width of 50 the meter reaches from x = 150 to x = 250; the expected figure
        // positions follow from these two edges.
        at.Translation(cVector3d(200.0f, 100.0f, 5.0f));
        meter->transform.SetLocal(at);
        bool force = true;
        // No frame runs before Draw in these tests, so the world matrix has to be brought up to
        // date by hand.
        meter->transform.UpdateWorld(force);
        meter->OnCreate();
        return meter;
    }
    // The x of every figure drawn (the draws after the meter's own), and whether the depth test was off.
    std::vector<float> FiguresDrawn(cTouristMeter* meter, int32_t count) {
        meter->properties.SetProperty("tourists", std::to_string(count));
        // Drops the records of earlier draws, so that index 0 is the meter's own draw and the
        // figures start at 1. Elements 12, 13 and 14 of the world matrix are its translation in x,
        // y and z.
        hl::ClearGpuRecords();
        const bool depth = graphics->IsDepthOn();
        meter->Draw();
        EXPECT_EQ(graphics->IsDepthOn(), depth) << "the depth state comes back";
        std::vector<float> xs;
        const std::vector<hl::sGpuRecord> draws = model_fixtures::IndexedDraws();
        for (size_t i = 1; i < draws.size(); ++i) {
            xs.push_back(draws[i].state.world.m[12]);
            EXPECT_EQ(draws[i].state.world.m[13], 100.0f);
            EXPECT_EQ(draws[i].state.world.m[14], 5.0f);
        }
        return xs;
    }

    model_fixtures::cTestResources resources;
};

TEST_F(TouristMeterTest, FiguresStandInARowFromTheRightAndOverlapEvenlyOnceTheyDoNotFit) {
    content.DeclareScene("no_tourist", "<geometry name=\"tourist\" model=\"figure\"/>");
    cTouristMeter* meter = Meter();
    ASSERT_NE(meter->figure, nullptr);
    EXPECT_FALSE(meter->figure->properties.visible);
    // The spacing is 20 while the row fits and 100 / count beyond that. The first figure stands at
    // 150 + count * spacing, and each further one a spacing to the left. Three guests start at 150
    // + 60 = 210; five just fit and start at 250; eight are 12.5 apart, from 250 down to 162.5.
    struct sCase {
        int32_t count;
        std::vector<float> xs;
    } cases[] = {
        {0, {}},
        {3, {210.0f, 190.0f, 170.0f}},
        {5, {250.0f, 230.0f, 210.0f, 190.0f, 170.0f}},
        {8, {250.0f, 237.5f, 225.0f, 212.5f, 200.0f, 187.5f, 175.0f, 162.5f}},
    };
    // All the cases use one meter, so the count has to be read again at each draw, growing from
    // case to case.
    for (const sCase& c : cases)
        EXPECT_EQ(FiguresDrawn(meter, c.count), c.xs) << c.count;
}

TEST_F(TouristMeterTest, AMeterWithoutItsFigureDrawsNoGuests) {
    // The scene exists but its geometry has another name, so the lookup by the name "tourist"
    // fails. Update and Draw must then both cope with a null figure.
    content.DeclareScene("no_tourist", "<geometry name=\"guest\" model=\"figure\"/>");
    cTouristMeter* meter = nullptr;
    const std::string log = Logged([&] { meter = Meter(); });
    EXPECT_NE(log.find("has no figure \"tourist\""), std::string::npos) << log;
    EXPECT_EQ(meter->figure, nullptr);
    meter->Update(0.25f);
    EXPECT_TRUE(FiguresDrawn(meter, 4).empty());
}

} // namespace
