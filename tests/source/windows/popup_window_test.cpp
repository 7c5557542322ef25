// The action popups and the info popups of the build buttons: each layout's figures coloured by what the
// player has (money, materials, total workers), the notes of what is missing, the detail blocks on the
// page with their figures held to the int range, the block kept while the mouse moves from one button to
// the next, and a build button without a type record that shows nothing.
#include "source/windows/popup_window.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "game/building_manager.h"
#include "source/windows/info_panel.h"
#include "source/xml.h"
#include "sources/win32/stream.h"
#include "tests/game/game_fixtures.h"

namespace {

// One scene serves the five action popups. It holds a cost text, a materials text, a workers text
// and two shortage notes under one parent, and a layout takes from it the objects it uses.
const char kFigures[] = "<object name=\"hotel_button_popup\"><object name=\"cost\"/><object name=\"m\"/>"
                        "<object name=\"w\"/><object name=\"no_material\"/><object name=\"no_worker\"/></object>";

// Gives a test its own building catalogue, player state and page object. Popups and detail blocks
// are made under root, so a test needs no cleanup for those it leaves alive.
class PopupWindowTest : public game_fixtures::cGameTest {
protected:
    void SetUp() override {
        cGameTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so the check here
        // stops the rest from running on a half-built fixture.
        if (HasFatalFailure())
            return;
        // Figures() is virtual and SetUp runs on the finished object, so a derived fixture can
        // swap the content of these five scenes without repeating the setup.
        for (const char* scene : {"buy_popup", "demolish_popup", "sell_popup", "repair_popup", "upgrade"})
            content.DeclareScene(scene, Figures());
        // The info popups have a scene of their own, with the parent "back" and no cost text. It
        // does not go through Figures(), so the bare fixture leaves it unchanged.
        content.DeclareScene("button_popup",
                             "<object name=\"back\"><object name=\"name\"/>"
                             "<object name=\"m\"/><object name=\"w\"/><object name=\"no_material\"/>"
                             "<object name=\"no_worker\"/></object>");
        // The records cover the edges as well as plain values: hotel_button_2 has an income
        // product beyond the int range, while hotel_button_3 and raiting_button_1 lack the
        // attributes that their panels show. hotel_button_9 is left out on purpose for the test of
        // an unknown type.
        Catalogue("<building name=\"hotel_button_0\" materials=\"10\" worker=\"2\" max_people=\"4\" income_0=\"10\"/>"
                  "<building name=\"hotel_button_1\" materials=\"16\" worker=\"3\" max_people=\"8\" income_0=\"20\"/>"
                  "<building name=\"hotel_button_2\" max_people=\"100000\" income_0=\"100000\"/>"
                  "<building name=\"hotel_button_3\"/>"
                  "<building name=\"income_button_0\" income=\"8\" materials=\"6\" worker=\"1\"/>"
                  "<building name=\"raiting_button_0\" people=\"4\"/><building name=\"raiting_button_1\"/>"
                  "<building name=\"help_button_0\"/>");
        state = Player();
        root = new cGameObject("page", nullptr);
    }
    // The page goes first, while the building manager still exists. s_shown is static and outlives
    // a test, so it is cleared to keep the next test from starting with a pointer to a popup of
    // this one. The catalogue singleton goes last, before the base fixture.
    void TearDown() override {
        delete root;
        cHotelInfoPanel::s_shown = nullptr;
        delete cBuildingManager::Peek();
        cGameTest::TearDown();
    }
    virtual std::string Figures() const { return kFigures; }
    // Builds the configuration in memory and loads it the way a document is loaded, from a stream.
    // The assertions need a function returning void, which is why this is not a helper that
    // returns a result.
    void Catalogue(const std::string& buildings) {
        const std::string text = "<building_config>" + buildings + "</building_config>";
        cMemoryStream stream;
        stream.Write(text.data(), static_cast<uint32_t>(text.size()));
        // Writing leaves the position at the end of the text, so without the rewind the load would
        // start where there is nothing left to read.
        stream.Seek(0, kStreamBegin);
        cXmlDocument document;
        ASSERT_TRUE(document.Load(stream));
        ASSERT_TRUE(cBuildingManager::Instance()->LoadConfig(document.GetRoot()));
    }
    // Writes the player's figures straight into the state. The workers figure is the total and
    // busy is the part of it at work, so 3 and 2 leave one free worker.
    void Have(int32_t money, int32_t materials, int32_t workers, int32_t busy = 0) {
        state->money = money;
        state->materials = materials;
        state->workers = workers;
        state->busyWorkers = busy;
    }
    // The font is the colour of a figure here: "29" is expected when the player has enough and
    // "31" when something is short.
    static std::string Font(cGameObject* text) { return text->properties.GetProperty("font_id"); }
    static std::string Text(cGameObject* text) { return text->properties.GetProperty("text"); }
    // A detail block with its texts.
    cGameObject* Block(const char* name, std::initializer_list<const char*> children) {
        // The block hangs under root and its texts under the block. The pointers of the children
        // are dropped because the tests find them again by name through the node.
        auto* block = new cGameObject(name, root);
        for (const char* child : children)
            new cGameObject(child, block);
        return block;
    }

    cGameState* state = nullptr;
    cGameObject* root = nullptr;
};

TEST_F(PopupWindowTest, EachLayoutColoursItsFiguresByWhatThePlayerHas) {
    cPopupWindow* buy = cPopupWindow::CreateBuy("buy", root);
    cPopupWindow* sell = cPopupWindow::CreateSell("repair", root);
    cPopupWindow* repair = cPopupWindow::CreateRepair("repair", root);
    cPopupWindow* upgrade = cPopupWindow::CreateUpgrade("upgrade", root);
    // The table below copies these text and note pointers when it is built, so a popup that failed
    // to find its figures has to stop the test before that.
    ASSERT_NE(buy->cost, nullptr);
    ASSERT_NE(repair->materialsText, nullptr);
    ASSERT_NE(upgrade->noWorker, nullptr);
    EXPECT_EQ(buy->transform.local.GetTranslation().z, -1250.0f);
    EXPECT_EQ(repair->transform.local.GetTranslation().z, -1200.0f);

    // A row names a popup, the setter to call as a member pointer, and the text and note that the
    // setter should touch, so one loop can drive the different layouts. The rows sit on both sides
    // of the limit: a cost of 500 is met by 500 and missed by 499.
    const struct {
        const char* what;
        int32_t money, materials, workers, busy;
        cPopupWindow* popup;
        void (cPopupWindow::*set)(int32_t);
        int32_t figure;
        cGameObject* text;
        cGameObject* note;
        const char* font; // "" keeps the font it had
        bool noted;
    } cases[] = {
        {"cost met exactly", 500, 0, 0, 0, buy, &cPopupWindow::SetCost, 500, buy->cost, nullptr, "29", false},
        {"cost one short", 499, 0, 0, 0, buy, &cPopupWindow::SetCost, 500, buy->cost, nullptr, "31", false},
        {"repair materials met", 0, 2, 0, 0, repair, &cPopupWindow::SetMaterialNeed, 2, repair->materialsText,
         nullptr, "29", false},
        {"repair materials short", 0, 1, 0, 0, repair, &cPopupWindow::SetMaterialNeed, 2, repair->materialsText,
         nullptr, "31", false},
        {"repair workers never coloured", 0, 0, 0, 0, repair, &cPopupWindow::SetWorkerNeed, 3, repair->workersText,
         nullptr, "", false},
        {"sell price in the cost text", 0, 0, 0, 0, sell, &cPopupWindow::SetWorkerNeed, 750, sell->cost, nullptr,
         "", false},
        {"upgrade workers: total, not free", 0, 0, 3, 2, upgrade, &cPopupWindow::SetUpgradeWorkers, 3,
         upgrade->workersText, upgrade->noWorker, "29", false},
        {"upgrade workers short", 0, 0, 2, 0, upgrade, &cPopupWindow::SetUpgradeWorkers, 3, upgrade->workersText,
         upgrade->noWorker, "31", true},
        {"upgrade materials short", 0, 4, 0, 0, upgrade, &cPopupWindow::SetUpgradeMaterials, 5,
         upgrade->materialsText, upgrade->noMaterial, "31", true},
        {"upgrade materials met", 0, 5, 0, 0, upgrade, &cPopupWindow::SetUpgradeMaterials, 5,
         upgrade->materialsText, upgrade->noMaterial, "29", false},
    };
    for (const auto& c : cases) {
        // The player's figures go in before the setter, because the font is checked right after
        // the call with no update in between.
        Have(c.money, c.materials, c.workers, c.busy);
        // Font "7" is neither of the two colours, so a setter that leaves the font alone can be
        // told from one that picked a colour.
        c.text->properties.SetProperty("font_id", "7");
        (c.popup->*c.set)(c.figure);
        EXPECT_EQ(Text(c.text), std::to_string(c.figure)) << c.what;
        // An empty font in the row means that the "7" must still be there. For the upgrade that
        // needs 3 workers, 3 in all with 2 busy still gives "29", since busy workers count.
        EXPECT_EQ(Font(c.text), *c.font ? c.font : "7") << c.what;
        // Rows without a note carry null here. Where there is a note, it must be visible exactly
        // when the figure is short, so a met need also has to hide it again.
        if (c.note) {
            EXPECT_EQ(c.note->properties.visible, c.noted) << c.what;
        }
    }
    // A setter of another layout leaves the popup alone.
    buy->cost->properties.SetProperty("text", "1");
    // On the sell popup SetWorkerNeed writes into the cost text, so the buy popup, which has a
    // cost text too, must not react to it. Any of the three calls taking effect there would
    // replace the "1" with "9".
    buy->SetMaterialNeed(9);
    buy->SetUpgradeWorkers(9);
    buy->SetWorkerNeed(9);
    EXPECT_EQ(Text(buy->cost), "1");
}

// Popup scenes without the figures' parent.
class PopupWindowBareTest : public PopupWindowTest {
protected:
    // The scene still loads but holds no "hotel_button_popup", so the lookup of the parent fails
    // rather than the loading of the scene.
    std::string Figures() const override { return "<object name=\"figures\"/>"; }
};

TEST_F(PopupWindowBareTest, APopupWithoutItsFiguresIsLoggedAndSetsNothing) {
    cPopupWindow* popup = nullptr;
    // Creation and both setters run inside the capture. The popup is still created, its text and
    // note pointers stay null, and the setters have to cope with that.
    const std::string log = Logged([&] {
        popup = cPopupWindow::CreateUpgrade("upgrade", root);
        popup->SetUpgradeMaterials(3);
        popup->SetUpgradeWorkers(3);
    });
    EXPECT_NE(log.find("\"upgrade\" has no \"hotel_button_popup\""), std::string::npos) << log;
    EXPECT_EQ(popup->materialsText, nullptr);
    EXPECT_EQ(popup->noWorker, nullptr);
}

TEST_F(PopupWindowTest, InfoPopupsShowTheNeedsAndTheirBlocksFigures) {
    cGameObject* build = Block("build_info", {"name", "income", "tourist"});
    cGameObject* incomeBlock = Block("income_info", {"name", "income"});
    cGameObject* ratingBlock = Block("rating_info", {"name", "bag"});
    cGameObject* supportBlock = Block("support_info", {"name01", "desc"});
    // The target has no parent and lives on the stack. It stands in for the button under the mouse
    // that Place is given.
    cGameObject target("hotel_button_0", nullptr);
    // 10 materials meet the need of hotel_button_0 exactly and 1 worker is one short of its 2, so
    // a single Place shows both outcomes.
    Have(0, 10, 1, 0);

    auto* hotel = new cHotelInfoPanel("hotel_button_0", build, root);
    EXPECT_FALSE(build->properties.visible) << "hidden once at construction";
    EXPECT_EQ(hotel->alignment, uint32_t{cHintPopup::kAlignMaxY});
    EXPECT_EQ(hotel->extraOffset.y, 56.0f);
    hotel->Place(&target);
    EXPECT_TRUE(build->properties.visible);
    // The income is the guests times the income of one: max_people 4 times income_0 10 gives 40.
    // The tourist text shows the 4 by itself.
    EXPECT_EQ(Text(build->node->FindChild("income")), "40");
    EXPECT_EQ(Text(build->node->FindChild("tourist")), "4");
    EXPECT_EQ(Text(hotel->materialsText), "10");
    EXPECT_EQ(Font(hotel->materialsText), "29");
    EXPECT_EQ(Font(hotel->workersText), "31") << "2 workers needed, 1 in all";
    EXPECT_TRUE(hotel->noWorker->properties.visible);
    EXPECT_FALSE(hotel->noMaterial->properties.visible);

    // For hotel_button_2 the product is 100000 times 100000, or 10000000000, which must be held at
    // 2147483647 instead of wrapping round. A record without the attributes shows zeros.
    const struct {
        const char* type;
        const char* income;
        const char* places;
    } hotels[] = {{"hotel_button_2", "2147483647", "100000"}, {"hotel_button_3", "0", "0"}};
    for (const auto& h : hotels) {
        // This panel lives for one pass of the loop, so it is destroyed while the block and the
        // page it was given still exist.
        cHotelInfoPanel other(h.type, build, root);
        other.Place(&target);
        EXPECT_EQ(Text(build->node->FindChild("income")), h.income) << h.type;
        EXPECT_EQ(Text(build->node->FindChild("tourist")), h.places) << h.type;
    }

    // An income building shows its "income" attribute as it stands, 8 here, with no multiplication
    // by guests as for a hotel.
    cIncomeInfoPanel income("income_button_0", incomeBlock, root);
    income.Place(&target);
    EXPECT_EQ(Text(incomeBlock->node->FindChild("income")), "8");
    // The name is set as a text_id and not as text: the building type itself serves as the key of
    // the localized name.
    EXPECT_EQ(incomeBlock->node->FindChild("name")->properties.GetProperty("text_id"), "income_button_0");

    // A rating record without a people attribute shows 1, unlike the hotel figures, which fall
    // back to 0.
    const struct {
        const char* type;
        const char* people;
    } ratings[] = {{"raiting_button_0", "4"}, {"raiting_button_1", "1"}};
    for (const auto& r : ratings) {
        cRatingInfoPanel rating(r.type, ratingBlock, root);
        rating.Place(&target);
        EXPECT_EQ(Text(ratingBlock->node->FindChild("bag")), r.people) << r.type;
    }

    // The plain panel shows no figures. It fills two keys from the type: the type itself for
    // "name01" and the type with "_desc" added for "desc".
    cInfoPanel support("help_button_0", supportBlock, root);
    support.Place(&target);
    EXPECT_TRUE(supportBlock->properties.visible);
    EXPECT_EQ(supportBlock->node->FindChild("desc")->properties.GetProperty("text_id"), "help_button_0_desc");
    EXPECT_EQ(supportBlock->node->FindChild("name01")->properties.GetProperty("text_id"), "help_button_0");
}

TEST_F(PopupWindowTest, MovingToTheNextButtonKeepsTheBlockWithTheNextTypesFigures) {
    // Both popups are given the same block, so hiding one of them must not take the block away
    // from the other. s_shown tells which popup the block belongs to at the moment.
    cGameObject* build = Block("build_info", {"name", "income", "tourist"});
    cGameObject first("hotel_button_0", nullptr), second("hotel_button_1", nullptr);
    auto* popup0 = new cHotelInfoPanel("hotel_button_0", build, root);
    auto* popup1 = new cHotelInfoPanel("hotel_button_1", build, root);
    popup0->Place(&first);
    // The hover hint places the next popup before it hides the one it leaves.
    popup1->Place(&second);
    // popup1 has become the shown popup by now, so this late Hide of popup0 must leave the block
    // visible with the figures of hotel_button_1: 8 guests times 20 make 160.
    popup0->Hide();
    EXPECT_TRUE(build->properties.visible);
    EXPECT_EQ(build->node->FindChild("name")->properties.GetProperty("text_id"), "hotel_button_1");
    EXPECT_EQ(Text(build->node->FindChild("income")), "160");
    popup1->Hide();
    EXPECT_FALSE(build->properties.visible) << "the shown popup leaving hides its block";
    EXPECT_EQ(cHotelInfoPanel::s_shown, nullptr);
    // The first popup is then placed again and deleted without a Hide. Its destructor has to clear
    // s_shown, or the pointer would outlive the object.
    delete popup1;
    popup0->Place(&first);
    delete popup0;
    EXPECT_EQ(cHotelInfoPanel::s_shown, nullptr) << "a deleted popup is not the shown one";
}

TEST_F(PopupWindowTest, ABuildButtonWithoutATypeRecordShowsNoPopup) {
    cGameObject* build = Block("build_info", {"name", "income", "tourist"});
    cGameObject target("hotel_button_9", nullptr);
    cHotelInfoPanel* popup = nullptr;
    // The missing record is reported while the popup is built, and the constructor still gives
    // back a usable object, so the page can go on without a special case.
    const std::string log = Logged([&] { popup = new cHotelInfoPanel("hotel_button_9", build, root); });
    EXPECT_NE(log.find("\"hotel_button_9\" names no building type"), std::string::npos) << log;
    // Hovering repeats Place, so a message here would fill the log. Place must also leave the
    // popup, the shared block and s_shown as they were.
    const std::string placed = Logged([&] { popup->Place(&target); });
    EXPECT_EQ(placed, "") << "logged once, at construction";
    EXPECT_FALSE(popup->properties.visible);
    EXPECT_FALSE(build->properties.visible);
    EXPECT_EQ(cHotelInfoPanel::s_shown, nullptr);
}

} // namespace
