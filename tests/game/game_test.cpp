// The top-level game object on the headless engine: the configuration, construction, the order of one
// frame, when the quest system and the research clock run, the debug keys, and the switches between the
// main menu, the level map and a running level, from the map and from level scripts.
#include "game/game.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/building_manager.h"
#include "game/game_level.h"
#include "game/quest_manager.h"
#include "platform/headless.h"
#include "platform/headless_gpu.h"
#include "source/directx/graphics_text.h"
#include "source/scene/camera_object.h"
#include "source/scene/cursors.h"
#include "source/windows/dialog_manager.h"
#include "source/windows/document_window.h"
#include "source/windows/game_panel.h"
#include "source/windows/global_panel.h"
#include "source/windows/main_menu.h"
#include "source/windows/message_box.h"
#include "source/windows/options_menu.h"
#include "source/windows/research_lab.h"
#include "source/windows/results_window.h"
#include "tests/game/game_fixtures.h"
#include "tests/support/scripted_input.h"
#include "tests/support/test_font.h"

namespace {

using game_fixtures::TextTable;

// What happened in a frame, in order.
std::vector<std::string> g_marks;

// The script function "mark": it appends its first argument, which has index 1, to g_marks.
// Scripts and C++ objects thus write into one list, and their order within a frame can be
// compared.
void Mark(cScriptCallback& call) {
    std::string what;
    g_marks.push_back(call.GetString(1, what));
}

class cMarkingObject : public cGameObject {
public:
    using cGameObject::cGameObject;
    // Notes the call and returns false, so this object does not claim the input for itself.
    bool HandleInput() override {
        g_marks.push_back("input");
        return false;
    }
    void Update(float dt) override {
        g_marks.push_back("update");
        // The base update still runs, so the probe behaves like an ordinary object of the tree.
        cGameObject::Update(dt);
    }
};

void MarkIncome(cGameObject*) {
    g_marks.push_back("income");
}

// The cursor manager as the game sees it: what the configuration declared, and when it ran in the frame.
class cRecordingCursors : public cCursors {
public:
    // Makes itself the current cursor manager. A test that checks the declared cursors has to
    // create it before MakeGame, because the configuration is read while the game is constructed.
    cRecordingCursors() { SetCurrent(this); }
    void AddCursor(const std::string& name, const std::string& model) override { models[name] = model; }
    void SetHotspot(const std::string& name, float x, float y, float z) override {
        hotspots[name] = {x, y, z};
    }
    void Update(float) override { g_marks.push_back("cursor"); }
    void Draw() override {
        // Tells by the recorded graphics calls whether the frame has been presented yet. A test
        // must clear these records before it renders, or the Present of an earlier frame would be
        // counted.
        int presents = 0;
        for (const platform::headless::sGpuRecord& record : platform::headless::GetGpuRecords())
            presents += record.call == platform::headless::eGpuCall::Present;
        g_marks.push_back(presents == 0 ? "cursor drawn in the frame" : "cursor drawn after the frame");
    }
    std::map<std::string, std::string> models;
    std::map<std::string, std::vector<float>> hotspots;
};

// Counts the refreshes and does not pass them on to cLevelMap, so the tests see how often the game
// asks for one without needing any map content.
class cCountingMap : public cLevelMap {
public:
    using cLevelMap::cLevelMap;
    void Refresh() override { ++refreshes; }
    int refreshes = 0;
};

class GameTest : public game_fixtures::cGameTest {
protected:
    void SetUp() override {
        cGameTest::SetUp();
        // A failed ASSERT in the base class only leaves the base's own SetUp, so the failure has
        // to be asked for here before anything is built on it.
        if (HasFatalFailure())
            return;
        g_marks.clear();
        input.reset(new test::cScriptedInput());
        ASSERT_TRUE(input->ok);
        // Registered before the game exists, so scripts that run during its construction or right
        // after can already call it.
        cScriptServer::Instance()->RegisterFunction("mark", MakeStaticScriptDelegate(&Mark));
        // The levels the tests start: a level runs only with a script.
        Write("isle.lua", "");
        // An empty file is enough: these tests need the script to be there, not to do something.
        Write("reef.lua", "");
    }
    void TearDown() override {
        // The game goes first, while the input and the engine of the base fixture are still there
        // for it to let go of.
        game.reset();
        input.reset();
        cGameTest::TearDown();
        // After the text renderer, which holds references of them.
        fonts.clear();
    }

    // The game object on the content written so far; the screens are the test's own.
    void MakeGame() {
        // Files written after this point come too late for the configuration, which the
        // constructor reads, so a test writes game_config.xml and its texts first.
        Mount();
        game.reset(new cGame(false));
    }
    // The screens the loading window builds, attached; the main menu shown as at the end of loading.
    void MakeScreens() {
        cGameObject* camera = manager->GetCamera();
        // Fills the pointers that the game otherwise gets from the loading window. The test keeps
        // its own pointers to the map and the menu in order to watch them.
        game->gamePanel = new cGamePanel();
        game->globalPanel = new cGlobalPanel("global_panel", camera);
        game->resultsWindow = new cResultsWindow("level_complete", camera);
        game->researchLab = new cResearchLab("research_lab", camera);
        map = new cCountingMap("map", camera);
        game->levelMap = map;
        menu = new cMainMenuScreen();
        game->mainMenu = menu;
        cLevelScript::Instance()->SetLevelMap(map);
        // One frame passes before the menu is shown, and another lets it start to appear.
        Step();
        menu->Show();
        Step();
    }
    // The screens as in play: the menu gone, the map and the global panel up.
    void InPlay() {
        MakeScreens();
        menu->Hide();
        map->Show();
        game->globalPanel.load()->Show();
        // Four frames of 0.25 make one second, long enough for the menu to finish closing. The
        // check after them would catch a menu that takes longer.
        for (int i = 0; i < 4; ++i)
            Step();
        ASSERT_FALSE(menu->properties.visible);
    }
    // One update of the game. The default of a quarter second is exact in binary, so sums such as
    // 9.5 + 0.25 + 0.25 give exactly 10.
    bool Step(float dt = 0.25f) { return game->Update(dt); }

    // Whether the quest system ran in this frame: it tells the quests of the level last left, and forgets it.
    bool QuestsRun(cGameState* state) {
        // Uses a side effect as the probe: a name is put into lastLevel, and if it is gone after
        // the frame, the quest system ran. The step has no length, so no timer or clip moves on.
        // After a false result "probe" is left in the state.
        state->lastLevel = "probe";
        Step(0.0f);
        return state->lastLevel.empty();
    }

    // Draws of a rendered frame.
    static int DrawsOfAFrame(cGame& game) {
        // The records add up over frames, so they are cleared to count this frame alone.
        platform::headless::ClearGpuRecords();
        game.Render();
        int draws = 0;
        for (const platform::headless::sGpuRecord& record : platform::headless::GetGpuRecords())
            draws += record.call == platform::headless::eGpuCall::DrawIndexed;
        return draws;
    }

    std::unique_ptr<test::cScriptedInput> input;
    // The text renderer refers to these fonts, so they have to live until the base fixture has
    // taken it down; TearDown clears them last.
    std::vector<std::unique_ptr<test::cTestFont>> fonts;
    std::unique_ptr<cGame> game;
    cCountingMap* map = nullptr;
    cMainMenuScreen* menu = nullptr;
};

TEST_F(GameTest, ConfigurationLoadsItsTexts) {
    // Only "text" elements inside "texts" count. The missing file does not stop those after it,
    // the "other" element is passed over, and the text under "sounds" is not loaded, so its key
    // gives an empty string.
    Write("game_config.xml", "<config><texts><text name=\"menu_texts\"/><text name=\"missing_texts\"/>"
                             "<other name=\"story_texts\"/><text name=\"story_texts\"/></texts>"
                             "<sounds><text name=\"ignored_texts\"/></sounds></config>");
    Write("menu_texts.xml", TextTable({{"game_title", "Isle of Tests"}, {"play", "Play"}}));
    Write("story_texts.xml", TextTable({{"intro", "Once"}}));
    Write("ignored_texts.xml", TextTable({{"ignored", "x"}}));
    MakeGame();
    cTextManager* texts = cTextManager::Instance();
    EXPECT_EQ(texts->GetText("play"), u"Play");
    EXPECT_EQ(texts->GetText("intro"), u"Once");
    EXPECT_EQ(texts->GetText("ignored"), u"");
    // The window title comes from the texts.
    EXPECT_EQ(platform::headless::GetRecord().titles.back(), "Isle of Tests");
}

TEST_F(GameTest, ConfigurationEntersItsFontsUnderTheirIds) {
    // The same font may be entered under several ids, here "counter" under 39 and 40, and an entry
    // without an id goes under 0. The unknown font, the wrong element and the wrong group each
    // have to leave their id empty.
    Write("game_config.xml", "<config><fonts>"
                             "<font name=\"plain\" id=\"2\"/>"
                             "<font name=\"counter\" id=\"39\"/><font name=\"counter\" id=\"40\"/>"
                             "<font name=\"plain\"/>"
                             "<font name=\"missing_font\" id=\"5\"/>"
                             "<typeface name=\"counter\" id=\"7\"/>"
                             "</fonts><texts><font name=\"plain\" id=\"8\"/></texts></config>");
    // The fonts must exist before MakeGame, because the entries are looked up by name while the
    // configuration is read.
    fonts.push_back(test::MakeBlockFont("plain"));
    fonts.push_back(test::MakeBlockFont("counter"));
    std::string log = Logged([&] { MakeGame(); });
    cGraphicsText* text = cGraphicsText::Instance();
    const struct {
        int32_t id;
        cFontResource* font;
    } cases[] = {
        {2, fonts[0]->Get()},  {39, fonts[1]->Get()},
        {40, fonts[1]->Get()}, {0, fonts[0]->Get()}, // no id reads as 0
        {5, nullptr},                                // the font does not exist
        {7, nullptr},                                // not a "font" element
        {8, nullptr},                                // not in the "fonts" group
    };
    for (const auto& entry : cases)
        EXPECT_EQ(text->FindFont(entry.id), entry.font) << entry.id;
    // A font that cannot be found is reported by its name, and the entries before it remain in
    // force.
    EXPECT_NE(log.find("missing_font"), std::string::npos) << log;
}

TEST_F(GameTest, ConfigurationDeclaresItsCursorsWithTheirHotspots) {
    Write("game_config.xml",
          "<config><cursors>"
          "<cursor name=\"cursor\" model=\"arrow\" offset=\"12.5 -3 7\"/>"
          "<cursor name=\"road\" model=\"paver\"/>"
          "<cursor name=\"demolish\" model=\"hammer\" offset=\"4 x 1\"/>"
          "<cursor name=\"spaced\" model=\"arrow\" offset=\"  1 2 3 \"/>"
          "<cursor name=\"short\" model=\"arrow\" offset=\"1 2\"/>"
          "<cursor name=\"far\" model=\"arrow\" offset=\"0 inf 1\"/>"
          "<pointer name=\"skipped\" model=\"arrow\"/>"
          "</cursors><texts><cursor name=\"elsewhere\" model=\"arrow\"/></texts></config>");
    // Created before the game, so that it receives the declarations.
    cRecordingCursors cursors;
    std::string log = Logged([&] { MakeGame(); });
    const std::map<std::string, std::string> models = {{"cursor", "arrow"},    {"road", "paver"},
                                                       {"demolish", "hammer"}, {"spaced", "arrow"},
                                                       {"short", "arrow"},     {"far", "arrow"}};
    // A bad offset costs a cursor its hotspot and not its declaration: "demolish", "short" and
    // "far" are all here. The "pointer" element and the cursor in the wrong group are not.
    EXPECT_EQ(cursors.models, models);
    // Without an offset, or with one that is not three finite numbers, the default hotspot stays.
    const std::map<std::string, std::vector<float>> hotspots = {{"cursor", {12.5f, -3.0f, 7.0f}},
                                                                {"spaced", {1.0f, 2.0f, 3.0f}}};
    EXPECT_EQ(cursors.hotspots, hotspots);
    // The warning quotes the offset as it was written, which lets the test find each of the three
    // damaged ones in the log.
    for (const char* damaged : {"\"4 x 1\"", "\"1 2\"", "\"0 inf 1\""})
        EXPECT_NE(log.find(damaged), std::string::npos) << damaged << "\n" << log;

    // Drawn over the scene within the frame, advanced after the scene's update.
    platform::headless::ClearGpuRecords();
    g_marks.clear();
    game->Render();
    Step();
    // The order of the two marks follows from the test calling Render before Step; what is checked
    // is that drawing happens before Present and that an update advances the cursor once.
    EXPECT_EQ(g_marks, (std::vector<std::string>{"cursor drawn in the frame", "cursor"}));
}

TEST_F(GameTest, WithoutACursorManagerTheCursorsAreReportedAndTheFrameRuns) {
    Write("game_config.xml", "<config><cursors><cursor name=\"cursor\" model=\"arrow\"/></cursors></config>");
    // No cursor manager has been made in this test, so the declaration has nowhere to go. It is
    // reported, and both rendering and updating have to cope without one.
    std::string log = Logged([&] { MakeGame(); });
    EXPECT_NE(log.find("cursor \"cursor\" is not declared"), std::string::npos) << log;
    game->Render();
    EXPECT_TRUE(Step());
}

TEST_F(GameTest, StartsWithoutAConfiguration) {
    std::string log = Logged([&] { MakeGame(); });
    EXPECT_NE(log.find("game_config"), std::string::npos) << log;
    // Without the configuration no texts are loaded, so the title cannot come from them and this
    // fallback is shown.
    EXPECT_EQ(platform::headless::GetRecord().titles.back(), "Loading...");
    EXPECT_TRUE(Step());
}

TEST_F(GameTest, ConstructionBuildsTheEffectWindowAndPublishesTheGame) {
    content.DeclareScene("shadow", "<object name=\"veil\"/>");
    // Checked before MakeGame to prove that it is the constructor which publishes the game, and
    // that no earlier test has left one behind.
    EXPECT_EQ(cGame::GetCurrent(), nullptr);
    MakeGame();
    EXPECT_EQ(cGame::GetCurrent(), game.get());
    ASSERT_NE(game->effectWindow, nullptr);
    EXPECT_EQ(game->effectWindow->name, "effect");
    EXPECT_EQ(game->effectWindow->GetParent(), manager->GetCamera());
    // The effect window takes its contents from the scene "shadow", so the object declared there
    // has to be found below it.
    EXPECT_NE(game->effectWindow->node->FindChild("veil"), nullptr);
    EXPECT_FALSE(game->effectWindow->properties.visible);
    EXPECT_FALSE(game->overlayOn);
    EXPECT_FALSE(game->backToMenu);
    EXPECT_EQ(game->level, nullptr);
    EXPECT_TRUE(cScriptServer::Instance()->HasFunction("set_tech"));

    game.reset();
    EXPECT_EQ(cGame::GetCurrent(), nullptr);
    // Nothing reaches the game once it is gone.
    EXPECT_FALSE(cScriptServer::Instance()->HasFunction("set_tech"));
}

TEST_F(GameTest, AFrameRunsQuestsInputPanelsThenTheScene) {
    Write("q.lua", "function on_init() mark('quest') end");
    MakeGame();
    InPlay();
    cGameState* state = Player();
    state->runningQuests = {"q"};
    state->income = 10; // as the map sums it
    state->incomeReckoned = true;
    // Just short of the next payment: 29.9 + 0.25 = 30.15, so the income arrives within the one
    // frame under test and leaves its mark between input and update.
    state->incomeTimer = 29.9f;
    // Makes the quest system start over, so that "on_init" of the running quest, and with it the
    // mark, falls into the next frame.
    cQuestManager::Instance()->Reset();
    game->globalPanel.load()->SetEventHandler("on_increase_income", StaticDelegate(&MarkIncome));
    new cMarkingObject("probe", manager->GetCamera());
    // Made after the game, as only its Update matters here.
    cRecordingCursors cursors;
    g_marks.clear();
    Step(0.25f);
    const std::vector<std::string> order = {"quest", "input", "income", "update", "cursor"};
    EXPECT_EQ(g_marks, order);
    // The income of 10 has been paid exactly once.
    EXPECT_EQ(state->wealth, 10);
}

TEST_F(GameTest, QuestsRunOnlyInPlayWithNothingInTheWay) {
    MakeGame();
    cGameState* state = Player();
    EXPECT_FALSE(QuestsRun(state)) << "no screens yet";
    MakeScreens();
    EXPECT_FALSE(QuestsRun(state)) << "main menu up";
    menu->Hide();
    for (int i = 0; i < 4; ++i)
        Step();
    // All conditions are met for the first time. From here on the test brings in one obstacle at a
    // time and removes it again, so that each refusal has a single cause.
    EXPECT_TRUE(QuestsRun(state));

    // Any story window up holds the quests, two at once until the last one goes or all are closed.
    cDialogManager* story = cDialogManager::Instance();
    for (const char* name : {"letter", "note"}) {
        cDocumentWindow* document = new cDocumentWindow(name, nullptr, "", nullptr);
        story->AddOpenWindow(document);
        document->Show();
    }
    EXPECT_FALSE(QuestsRun(state)) << "story documents";
    // Hiding one of the two documents must not be enough, since the other is still open.
    story->GetOpenWindows()[0]->Hide();
    EXPECT_FALSE(QuestsRun(state)) << "a story document still up";
    story->CloseAll();
    EXPECT_TRUE(QuestsRun(state));

    game->effectWindow->Show();
    EXPECT_FALSE(QuestsRun(state)) << "transition effect";
    // Sets the window to hidden directly, without waiting for its closing to play.
    game->effectWindow->ChangeState(cGameWindow::kHidden);
    EXPECT_TRUE(QuestsRun(state));

    cGlobalPanel* global = game->globalPanel;
    for (int32_t moving : {cGameWindow::kAppearing, cGameWindow::kDisappearing}) {
        // The state is forced, so both moving phases can be tested without depending on how long
        // the panel takes. It has to be put back to working afterwards, or the checks on the level
        // would fail for the wrong reason.
        global->SetStateRaw(moving);
        EXPECT_FALSE(QuestsRun(state)) << "global panel state " << moving;
    }
    global->SetStateRaw(cGameWindow::kWorking);
    EXPECT_TRUE(QuestsRun(state));

    content.DeclareScene("isle", "<object name=\"sea\"/>");
    cGameLevel* level = game->RunLevel("isle");
    ASSERT_NE(level, nullptr);
    // A running level adds a condition of its own: while it is still appearing the quests wait,
    // even with the screens in order.
    level->SetStateRaw(cGameWindow::kAppearing);
    EXPECT_FALSE(QuestsRun(state)) << "level not working yet";
    level->SetStateRaw(cGameWindow::kWorking);
    EXPECT_TRUE(QuestsRun(state));

    // Without a profile nothing is in play.
    cProfileManager::Instance()->DeleteProfile(u"anna");
    EXPECT_EQ(cGameState::GetCurrent(), nullptr);
    // Only a plain step is possible here, because QuestsRun writes into the state and there is
    // none any more. The frame has to run without it.
    Step();
}

TEST_F(GameTest, AResearchCompletesOnceItsTimeIsReached) {
    MakeGame();
    InPlay();
    cBuildingManager::Instance()->researches["crane"].time = 10.0f;
    cGameState* state = Player();
    state->researchRunning = true;
    state->researchName = "crane";
    // Two steps short of the end: 9.5 + 0.25 = 9.75 is below 10, and the next step gives exactly
    // 10. Reaching the time is enough, it need not be exceeded.
    state->researchTime = 9.5f;
    map->refreshes = 0;
    Step(0.25f);
    EXPECT_TRUE(state->researchRunning);
    EXPECT_EQ(state->technologies.count("crane"), 0u);
    Step(0.25f);
    EXPECT_FALSE(state->researchRunning);
    EXPECT_TRUE(state->technologies.at("crane"));
    EXPECT_EQ(map->refreshes, 1);
    // One more frame shows that the completion is not repeated: the map is not refreshed a second
    // time.
    Step(0.25f);
    EXPECT_EQ(map->refreshes, 1);

    // A time that is not finite is never reached: such a research completes at once.
    for (float never : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        cBuildingManager::Instance()->researches["route_1"].time = never;
        // Set back in each pass, since the first pass has left it true and the check would
        // otherwise hold for the second without any work being done.
        state->technologies["route_1"] = false;
        state->researchRunning = true;
        state->researchName = "route_1";
        state->researchTime = never;
        Step(0.25f);
        EXPECT_FALSE(state->researchRunning) << never;
        EXPECT_TRUE(state->technologies.at("route_1")) << never;
    }
    // One refresh from the crane and one from each of the two values that are not finite.
    EXPECT_EQ(map->refreshes, 3);

    // A research the catalogue does not know runs on without end.
    state->researchRunning = true;
    state->researchName = "unknown";
    Step(100.0f);
    // Even 100 seconds do not end it, as without a catalogue entry there is no time to compare
    // with.
    EXPECT_TRUE(state->researchRunning);
    EXPECT_EQ(map->refreshes, 3);
}

TEST_F(GameTest, TheLabRefreshesTheMapOnceItHasClosed) {
    MakeGame();
    InPlay();
    Player();
    cResearchLab* lab = game->researchLab;
    cGlobalPanel* global = game->globalPanel;
    // Counted from zero here, because the screens coming up may already have asked for refreshes.
    map->refreshes = 0;
    game->OnOpenResearch(nullptr);
    EXPECT_TRUE(lab->IsUp());
    EXPECT_EQ(map->GetState(), cGameWindow::kDisappearing);
    Step();
    EXPECT_FALSE(global->properties.enabled) << "the global panel rests while the lab is shown";
    for (int i = 0; i < 3; ++i)
        Step();
    EXPECT_EQ(lab->GetState(), cGameWindow::kWorking);
    // Opening the lab does not refresh the map; that waits until the player may have changed
    // something and leaves.
    EXPECT_EQ(map->refreshes, 0);
    lab->Hide();
    Step();
    EXPECT_EQ(map->refreshes, 1);
    for (int i = 0; i < 4; ++i)
        Step();
    // The refresh belongs to the moment of closing. Further frames with the lab closed must not
    // repeat it.
    EXPECT_EQ(map->refreshes, 1);
    EXPECT_TRUE(global->properties.enabled);
}

TEST_F(GameTest, DebugKeysActOncePerPressAndOnlyInDebugMode) {
    MakeGame();
    cGameState* state = Player();
    const uint8_t keys[] = {cGame::kKeyOverlay, cGame::kKeyWealth, cGame::kKeyResearch};
    // First round without debug mode: the keys are really pressed and released, yet nothing may
    // change.
    for (uint8_t key : keys) {
        platform::headless::SetKey(key, true);
        Step();
        Step();
        platform::headless::SetKey(key, false);
        Step();
    }
    EXPECT_FALSE(game->overlayOn);
    EXPECT_EQ(state->wealth, 0);
    EXPECT_EQ(state->researchPoints, 0);
    fonts.push_back(test::MakeBlockFont());
    cGraphicsText::Instance()->SetFont(0, fonts.back()->Get());
    // The draws of a frame without the overlay. They are counted after the font is set, so that
    // the overlay's text is the one thing that can add to them later.
    const int sceneDraws = DrawsOfAFrame(*game);

    cProfileManager::Instance()->SetDebugMode(true);
    for (uint8_t key : keys) {
        platform::headless::SetKey(key, true);
        // The key is held for four frames. Were it to act in each of them, the wealth would be
        // 4000000 and not 1000000, and an even number of switches would leave the overlay off.
        for (int held = 0; held < 4; ++held)
            Step();
        platform::headless::SetKey(key, false);
        // A frame has to pass with the key up, so that the game sees the release and takes the
        // next press as a new one.
        Step();
    }
    EXPECT_TRUE(game->overlayOn);
    EXPECT_EQ(state->wealth, 1000000);
    EXPECT_EQ(state->researchPoints, 100);
    // Near the top the counters stop there rather than wrap round; the research points at the most a file
    // keeps.
    state->wealth = std::numeric_limits<int>::max() - 10;
    state->researchPoints = kMostResearchPoints - 10;
    for (uint8_t key : {cGame::kKeyWealth, cGame::kKeyResearch}) {
        platform::headless::SetKey(key, true);
        Step();
        platform::headless::SetKey(key, false);
        Step();
    }
    EXPECT_EQ(state->wealth, std::numeric_limits<int>::max());
    EXPECT_EQ(state->researchPoints, kMostResearchPoints);
    // The overlay is drawn over the frame and counts the drawn frames over the updates' time.
    for (int frame = 0; frame < 8; ++frame) {
        EXPECT_GT(DrawsOfAFrame(*game), sceneDraws);
        // Rendering and updating alternate, so eight frames are drawn over two seconds of update
        // time and the frame rate has something to be reckoned from.
        Step(0.25f);
    }
    EXPECT_GT(game->debugManager.GetFps(), 0.0f);
    platform::headless::SetKey(cGame::kKeyOverlay, true);
    // The second press switches the overlay off again.
    Step();
    EXPECT_FALSE(game->overlayOn);
    platform::headless::SetKey(cGame::kKeyOverlay, false);

    // Without a profile the counters are left alone.
    cProfileManager::Instance()->DeleteProfile(u"anna");
    platform::headless::SetKey(cGame::kKeyWealth, true);
    Step();
    platform::headless::SetKey(cGame::kKeyWealth, false);
}

TEST_F(GameTest, StartingPlayHidesTheMenuShowsTheMapAndSaves) {
    MakeGame();
    MakeScreens();
    cGameState* state = Player();
    state->wealth = 4321;
    const std::string file = cProfileManager::Instance()->GetProfilePath(state);
    // Set beforehand, so that the check below shows OnGame clearing it.
    game->backToMenu = true;
    game->OnGame(menu);
    EXPECT_FALSE(game->backToMenu);
    EXPECT_EQ(menu->GetState(), cGameWindow::kDisappearing);
    EXPECT_TRUE(map->IsUp());
    cGameState reread;
    cMemoryStream bytes;
    ASSERT_TRUE(cProfileManager::Instance()->ReadWholeFile(file, bytes));
    // Reading the file leaves the stream at its end, so it is set back before the record is read
    // from it.
    bytes.Seek(0, kStreamBegin);
    ASSERT_TRUE(reread.Read(bytes));
    // The test does not save anything itself; the value can only have reached the file through
    // OnGame.
    EXPECT_EQ(reread.wealth, 4321);
}

TEST_F(GameTest, TheMainMenuReplacesWhateverIsUp) {
    content.DeclareScene("isle", "<object name=\"sea\"/>");
    content.DeclareScene("options",
                         "<object name=\"window_options\"><object name=\"systemcursor\"/></object>");
    MakeGame();
    InPlay();
    Player();
    cGameObject* options = menu->optionsWindow;
    ASSERT_NE(options, nullptr);
    // The options window is expected to show this setting when the main menu comes up, so it is
    // changed after the screens were built.
    cConfig::Instance()->SetValue("system_cursor", "true");

    cGameLevel* level = game->RunLevel("isle");
    ASSERT_NE(level, nullptr);
    Step();
    game->OnMainMenu(nullptr);
    EXPECT_TRUE(game->backToMenu);
    // The game lets go of the level at once, while the level's window is still closing. The
    // pointer kept by the test is used only until the frames below have run.
    EXPECT_EQ(game->level, nullptr);
    EXPECT_EQ(level->GetState(), cGameWindow::kDisappearing);
    EXPECT_EQ(map->GetState(), cGameWindow::kDisappearing);
    EXPECT_EQ(game->globalPanel.load()->GetState(), cGameWindow::kDisappearing);
    EXPECT_TRUE(menu->IsUp());
    EXPECT_EQ(
        options->node->FindChildByPath("window_options/systemcursor")->properties.GetProperty("checked"),
        "true");
    // The level leaves the tree once it has closed.
    for (int i = 0; i < 6; ++i)
        Step();
    // Compared by name and not by pointer, as the level no longer exists at this point.
    for (cGameObject* child : manager->GetCamera()->GetChildren())
        EXPECT_NE(child->name, "isle");
}

TEST_F(GameTest, ALevelStartsFromTheMapAndReturnsToIt) {
    content.DeclareScene("isle", "<object name=\"sea\"/>");
    MakeGame();
    InPlay();
    cGameState* state = Player();
    // A value put into the map's description serves as a tracer: finding 5000 in the level and in
    // the panel shows that both were given the description of this island.
    map->GetLevelDesc("isle").medalMoney[4] = 5000;
    cGamePanel* panel = game->gamePanel;

    // The handler takes the level's name from the object it is called with, so a bare object with
    // that name stands for an entry on the map. A name without a level is reported and changes
    // nothing.
    cGameObject unknown("no_such_level", nullptr);
    std::string log = Logged([&] { game->OnLevelRun(&unknown); });
    EXPECT_NE(log.find("no_such_level"), std::string::npos) << log;
    EXPECT_EQ(game->level, nullptr);

    cGameObject entry("isle", nullptr);
    game->OnLevelRun(&entry);
    cGameLevel* level = game->level;
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->name, "isle");
    EXPECT_EQ(level->levelDesc.medalMoney[4], 5000);
    EXPECT_EQ(panel->levelDesc.medalMoney[4], 5000);
    EXPECT_TRUE(panel->IsUp());
    EXPECT_TRUE(level->IsUp());
    EXPECT_EQ(level->GetParent(), nullptr) << "posted, attached in the next update";
    EXPECT_EQ(cLevelScript::Instance()->GetLevel(), level);
    Step();
    EXPECT_EQ(level->GetParent(), manager->GetCamera());
    EXPECT_TRUE(level->IsUp());
    // Started: the level values are reset and bound.
    level->properties.SetProperty("money", "750");
    EXPECT_EQ(state->money, 750);

    level->FireEvent("on_level_stop");
    EXPECT_EQ(state->lastLevel, "isle");
    EXPECT_EQ(level->GetState(), cGameWindow::kDisappearing);
    EXPECT_TRUE(map->IsUp());
    // Unlike the way to the main menu, the game keeps the level until its window has closed.
    EXPECT_EQ(game->level, level);
    // Steps until the game has dropped the level, six frames at most, so a level that never closes
    // fails the check below and does not hang the test.
    for (int i = 0; i < 6 && game->level; ++i)
        Step();
    EXPECT_EQ(game->level, nullptr);
    EXPECT_EQ(cLevelScript::Instance()->GetLevel(), nullptr);
}

TEST_F(GameTest, StartingALevelAgainReplacesTheEarlierOne) {
    content.DeclareScene("isle", "<object name=\"sea\"/>");
    MakeGame();
    InPlay();
    Player();
    // The earlier level is replaced in two situations: while it still waits to be attached, and
    // later when it is in the tree. In both, a single window of that name may remain, and it has
    // to be the newest.
    cGameLevel* first = game->RunLevel("isle");
    // Before the first was even attached.
    cGameLevel* second = game->RunLevel("isle");
    // From here on `first` is used for its address only, since the game may have deleted what it
    // points to.
    ASSERT_NE(first, second);
    EXPECT_EQ(game->level, second);
    EXPECT_EQ(cLevelScript::Instance()->GetLevel(), second);
    for (int i = 0; i < 6; ++i)
        Step();
    int levels = 0;
    for (cGameObject* child : manager->GetCamera()->GetChildren())
        levels += child->name == "isle";
    EXPECT_EQ(levels, 1);
    EXPECT_EQ(game->level, second);
    EXPECT_TRUE(second->IsUp());

    // And once the first is in the tree and working.
    cGameLevel* third = game->RunLevel("isle");
    for (int i = 0; i < 6; ++i)
        Step();
    levels = 0;
    for (cGameObject* child : manager->GetCamera()->GetChildren())
        levels += child->name == "isle";
    EXPECT_EQ(levels, 1);
    EXPECT_EQ(game->level, third);
}

TEST_F(GameTest, ALevelLoadedByItsScriptReturnsToTheMap) {
    content.DeclareScene("isle", "<object name=\"sea\"/>");
    content.DeclareScene("reef", "<object name=\"coral\"/>");
    MakeGame();
    InPlay();
    cGameState* state = Player();
    cGameLevel* isle = game->RunLevel("isle");
    Step();
    cScriptInterface* lua = Lua();
    // The script function takes another way than RunLevel: the new level is made at once but stays
    // hidden until the next update attaches it, whereas a level started from the map is already up
    // when the call returns.
    ASSERT_TRUE(Run(lua, "load_level('reef')"));
    EXPECT_EQ(isle->GetState(), cGameWindow::kDisappearing) << "the running level hides at once";
    cGameLevel* reef = game->level;
    ASSERT_NE(reef, nullptr);
    EXPECT_EQ(reef->name, "reef");
    EXPECT_EQ(cLevelScript::Instance()->GetLevel(), reef);
    EXPECT_EQ(reef->GetState(), cGameWindow::kHidden) << "shown only once attached";
    EXPECT_EQ(reef->GetParent(), nullptr);
    Step();
    EXPECT_EQ(reef->GetParent(), manager->GetCamera());
    EXPECT_TRUE(reef->IsUp());
    for (int i = 0; i < 6; ++i)
        Step();
    // The old level finishes closing in these frames, and that must not take the new one down with
    // it.
    EXPECT_TRUE(reef->IsUp());

    reef->FireEvent("on_level_stop");
    EXPECT_EQ(state->lastLevel, "reef");
    EXPECT_TRUE(map->IsUp());
    // A level without a scene is not loaded.
    ASSERT_TRUE(Run(lua, "load_level('nowhere')"));
    // No frame has run since reef was stopped, so the game still holds it, and the failed call has
    // not put anything in its place.
    EXPECT_EQ(game->level, reef);
}

// A level script's "load_level" of a level whose script is missing: the running level goes as for any new
// level, the new one is made and goes again, never attached, and the map comes back without the panel, with
// the Ok box naming the island and its script's file.
TEST_F(GameTest, ALevelLoadedByAScriptWithoutItsOwnScriptGoesBackToTheMapAndSaysWhy) {
    content.DeclareScene("isle", "<object name=\"sea\"/>");
    // The island has a scene but no lagoon.lua, which leaves the missing script as the one reason
    // for the refusal.
    content.DeclareScene("lagoon", "<object name=\"water\"/>");
    content.DeclareScene("mb_ok", "<object name=\"window_profile_small\"><object name=\"text_title\"/>"
                                     "<object name=\"text_window\"/><object name=\"ok\"/></object>");
    Write("game_config.xml", "<config><texts><text name=\"level_texts\"/></texts></config>");
    Write("level_texts.xml", TextTable({{"level_script_title", "Island not opened"},
                                        {"level_script_text_0", "The script of "},
                                        {"level_script_missing", " is missing"},
                                        {"level_script_text_1", ", so it has no tasks. File: "}}));
    MakeGame();
    // Needs the scene "mb_ok" and the texts, so it follows the declarations and MakeGame.
    CreateMessageBoxes();
    InPlay();
    cGameLevel* isle = game->RunLevel("isle");
    ASSERT_NE(isle, nullptr);
    map->Hide(); // as when the map starts it
    cGamePanel* panel = game->gamePanel;
    for (int i = 0; i < 4; ++i)
        Step();
    ASSERT_TRUE(isle->IsUp());
    ASSERT_TRUE(panel->IsUp());
    ASSERT_FALSE(map->IsUp());

    std::string log = Logged([&] { ASSERT_TRUE(Run(Lua(), "load_level('lagoon')")); });
    EXPECT_NE(
        log.find("Warning: Missing script lagoon: no file lagoon.lua in the content, used by level lagoon\n"),
        std::string::npos)
        << log;
    EXPECT_NE(log.find("Warning: Level lagoon is not started: its script lagoon.lua is missing\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(game->level, nullptr);
    EXPECT_EQ(cGameLevel::GetCurrent(), nullptr);
    EXPECT_EQ(isle->GetState(), cGameWindow::kDisappearing);
    // The map and the message come in the next update, not within the script's call; before it
    // only the levels have changed.
    Step();
    EXPECT_TRUE(map->IsUp());
    EXPECT_FALSE(panel->IsUp());
    const cMessageBox* box = GetMessageBoxOk();
    ASSERT_TRUE(box && box->IsBusy());
    cGameObject* title = box->node->FindChildByPath("window_profile_small/text_title");
    cGameObject* text = box->node->FindChildByPath("window_profile_small/text_window");
    ASSERT_TRUE(title && text);
    EXPECT_EQ(title->properties.GetProperty("text"), "Island not opened");
    // Put together from the three texts, the island's name and the file: "The script of " +
    // "lagoon" + " is missing" + ", so it has no tasks. File: " + "lagoon.lua".
    EXPECT_EQ(text->properties.GetProperty("text"),
              "The script of lagoon is missing, so it has no tasks. File: lagoon.lua");
    // Nothing of either level stays below the camera.
    for (int i = 0; i < 12; ++i)
        Step();
    // Looks for the type and not for a name, so a leftover of either level would be found.
    for (cGameObject* window : manager->GetCamera()->GetChildren())
        EXPECT_EQ(dynamic_cast<cGameLevel*>(window), nullptr) << window->name;
}

TEST_F(GameTest, ANewProfileTakesTheQuestionsChoicesAndStartsTheMainScript) {
    Write("main.lua", "function on_start() mark('started') end");
    content.DeclareScene("edit_box",
                         "<object name=\"window_profile_small_q\"><object name=\"text_title\"/>"
                         "<object name=\"text_window\"/><object name=\"edit_box\"/><object name=\"ok\"/>"
                         "<object name=\"cancel\"/><object name=\"male\"/><object name=\"logo\"/></object>");
    MakeGame();
    CreateMessageBoxes();
    Step();
    cGameObject* question = GetEditBoxDialog()->node->FindChild("window_profile_small_q");
    ASSERT_NE(question, nullptr);
    // The choices are entered before the profile is created, because creating it is what reads
    // them. Both differ from the defaults, true and 0, so a choice that was ignored would show.
    question->node->FindChild("male")->properties.SetProperty("checked", "false");
    question->node->FindChild("logo")->properties.SetProperty("logo", "3");

    ASSERT_TRUE(cProfileManager::Instance()->CreateProfile(u"bea"));
    cGameState* state = cGameState::GetCurrent();
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->GetName(), u"bea");
    EXPECT_FALSE(state->gender);
    EXPECT_EQ(state->logo, 3);
    // "on_start" of the main script has run exactly once, during the creation of the profile.
    EXPECT_EQ(g_marks, std::vector<std::string>{"started"});

    // A question without the gender box and the picture keeps the defaults.
    delete question->node->FindChild("male");
    delete question->node->FindChild("logo");
    ASSERT_TRUE(cProfileManager::Instance()->CreateProfile(u"cid"));
    state = cGameState::GetCurrent();
    EXPECT_EQ(state->GetName(), u"cid");
    EXPECT_TRUE(state->gender);
    EXPECT_EQ(state->logo, 0);
}

TEST_F(GameTest, AProfileWithoutTheQuestionStillStarts) {
    MakeGame();
    // The message boxes were not created in this test, so there is no question to take the choices
    // from. The profile has to become current all the same.
    ASSERT_TRUE(cProfileManager::Instance()->CreateProfile(u"dan"));
    ASSERT_NE(cGameState::GetCurrent(), nullptr);
    EXPECT_TRUE(cGameState::GetCurrent()->gender);
}

TEST_F(GameTest, TheProfileListHidesThePictureOfAnEmptyEntry) {
    MakeGame();
    cGameObject entry("entry", nullptr);
    cGameObject* logo = new cGameObject("logo", &entry);
    // Both flags are checked afterwards: hiding the picture of an entry without a player has to
    // clear the "just shown" flag as well as the visibility.
    logo->SetJustShown(true);
    cProfileManager::Instance()->ShowProfileInfo(u"nobody", &entry);
    EXPECT_FALSE(logo->properties.visible);
    EXPECT_FALSE(logo->justShown);
    cGameObject bare("bare", nullptr);
    // An entry without a picture has to be accepted too; the call itself is the test.
    cProfileManager::Instance()->ShowProfileInfo(u"nobody", &bare);
}

TEST_F(GameTest, TheMenuShowsTheCurrentPlayer) {
    MakeGame();
    MakeScreens();
    new cGameObject("logo", menu);
    new cGameObject("name", menu);
    // Without clips of these names there would be nothing to play, and a switch of the gender
    // could not be observed.
    GiveClips(menu, {{"show_male", 1, false}, {"show_female", 1, false}});
    cGameState* state = Player(u"Zoë");
    state->logo = 5;
    game->OnChangeProfile(menu);
    EXPECT_TRUE(menu->motions->IsNamedMotionPlaying("show_male"));
    EXPECT_TRUE(game->genderShown);
    EXPECT_EQ(menu->node->FindChild("logo")->properties.GetProperty("logo"), "5");
    EXPECT_EQ(menu->node->FindChild("name")->properties.GetProperty("text"), "Zoë");

    // The gender shown already plays nothing; the other one plays its clip.
    menu->motions->StopMotions();
    game->OnChangeProfile(menu);
    EXPECT_FALSE(menu->motions->IsMotionPlaying());
    state->gender = false;
    game->OnChangeProfile(menu);
    EXPECT_TRUE(menu->motions->IsNamedMotionPlaying("show_female"));
    EXPECT_FALSE(game->genderShown);

    // A game whose first player is female shows that too: the menu starts showing neither.
    game->genderShown = -1;
    menu->motions->StopMotions();
    game->OnChangeProfile(menu);
    EXPECT_TRUE(menu->motions->IsNamedMotionPlaying("show_female"));
}

TEST_F(GameTest, ScriptsSwitchTechnologiesAndTheMapButtonsCallTheMainScript) {
    Write("main.lua", "function OnBuyHouse() mark('buy') end function OnTryHouse() mark('try') end");
    MakeGame();
    MakeScreens();
    game->mainScript.SetByName("main");
    cScriptInterface* lua = Lua();
    map->refreshes = 0;
    ASSERT_TRUE(Run(lua, "set_tech('crane', true)")); // no profile: only the map refreshes
    EXPECT_EQ(map->refreshes, 1);
    cGameState* state = Player();
    // Three calls give three refreshes, from 1 to 4. A call without the second argument switches
    // the technology off, as "bare" shows.
    ASSERT_TRUE(Run(lua, "set_tech('crane', true) set_tech('drill', false) set_tech('bare')"));
    EXPECT_TRUE(state->technologies.at("crane"));
    EXPECT_FALSE(state->technologies.at("drill"));
    EXPECT_FALSE(state->technologies.at("bare"));
    EXPECT_EQ(map->refreshes, 4);
    // Counts what the function returns to the script, which is nothing. This call refreshes the
    // map as well.
    EXPECT_EQ(Eval(lua, "select('#', set_tech('x', true))"), "0");

    game->OnBuyHouse(nullptr);
    game->OnTryHouse(nullptr);
    EXPECT_EQ(g_marks, (std::vector<std::string>{"buy", "try"}));
    game->OnIncreaseIncome(nullptr);
    // From 4 to 6: one refresh comes from the set_tech inside Eval, so the three handlers together
    // add one.
    EXPECT_EQ(map->refreshes, 6);
}

TEST_F(GameTest, FramesDrawTheSceneAndRunWhileInactive) {
    MakeGame();
    platform::headless::ClearGpuRecords();
    game->Render();
    int presents = 0;
    for (const platform::headless::sGpuRecord& record : platform::headless::GetGpuRecords())
        presents += record.call == platform::headless::eGpuCall::Present;
    EXPECT_EQ(presents, 1);
    EXPECT_TRUE(game->IsDeviceReady());

    // Inactive, the posted attachments still arrive and nothing moves.
    cGameObject* posted = new cGameObject("posted", nullptr);
    // The attachment is only queued here. It takes an update to carry it out, and the inactive one
    // has to do so as well.
    manager->PostAttach(posted, manager->GetCamera(), tObjectHandler());
    game->UpdateInactive();
    EXPECT_EQ(posted->GetParent(), manager->GetCamera());
}

// The quests add their windows in "on_init", which runs again after every return to the main menu: the
// windows of those names are kept, not made again, however often the player goes back to the menu.
TEST_F(GameTest, QuestWindowsAreMadeOnceHoweverOftenThePlayerReturnsToTheMainMenu) {
    content.DeclareScene("quest_arrow", "<object name=\"tip\"/>");
    content.DeclareScene("quest_bubble", "<object name=\"back\"><object name=\"message\"/></object>");
    // "quest_note" has no scene declared, yet a window of that name is expected too, so the check
    // covers windows with and without content.
    Write("q.lua", "function on_init() mark('init') add_scene('quest_arrow') "
                   "add_scene('quest_note') add_dialog_form('quest_bubble') end");
    MakeGame();
    InPlay();
    cGameState* state = Player();
    state->runningQuests = {"q"};
    g_marks.clear();
    cQuestManager::Instance()->Reset();
    auto windows = [&] {
        std::map<std::string, int> count;
        for (cGameObject* child : manager->GetCamera()->GetChildren())
            if (!child->deletePending && child->name.rfind("quest_", 0) == 0)
                ++count[child->name];
        return count;
    };
    const std::map<std::string, int> once = {{"quest_arrow", 1}, {"quest_bubble", 1}, {"quest_note", 1}};
    Step();
    Step();
    ASSERT_EQ(windows(), once);
    // Two returns, so that windows piling up with each round would show as 2 and then 3.
    for (int round = 1; round <= 2; ++round) {
        game->OnMainMenu(nullptr);
        for (int i = 0; i < 8; ++i)
            Step();
        ASSERT_TRUE(menu->IsUp());
        // Closing the menu brings the game back into play, and only then do the quests run again.
        menu->Hide();
        for (int i = 0; i < 8; ++i)
            Step();
        EXPECT_EQ(windows(), once) << "after return " << round;
    }
    // Once at the start and once after each of the two returns. The count shows that the windows
    // stayed single because they were kept, not because the script was left out.
    EXPECT_EQ(std::count(g_marks.begin(), g_marks.end(), "init"), 3) << "on_init ran at every return";
}

} // namespace
