// The bundled base of the level scripts, "level_tasks", run by an island's script of the test's own on a
// running level: the base sets the run up from the island's level document (its starting money, workers and
// materials), counts the island's tasks once a second and after each finished building, and completes the
// level once they are done, while the island's hooks run beside it; a hook that fails leaves the tasks
// counted, and a hook of a name the base never calls is reported as it is set.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "game/building_manager.h"
#include "game/game_level.h"
#include "source/scene/object_handles.h"
#include "source/windows/results_window.h"
#include "tests/game/level_fixtures.h"
#include "tests/source/directx/model_fixtures.h"
#include "tests/support/temp_folder.h"

namespace {

std::vector<std::string>& g_marks = game_fixtures::Marks();

// The island: one shop to build, its own work once a second and after each building, and a switch that makes
// its timer work fail.
const char kIsland[] = R"(
using("level_tasks")
local island = level_tasks.extend("isle_document", {
    {name = "shops", icon = "income", types = {"shop"}, need = 2, text = "task_shops"},
})
local beats = 0
fail = false
function island.on_start()
    beats = 0
    mark("start " .. get_param("money") .. " " .. get_param("workers") .. " " .. get_param("materials"))
end
function island.on_timer(elapsed)
    beats = beats + 1
    mark("beat " .. beats)
    if fail then
        error("the island's timer work failed")
    end
end
function island.on_build_complete(building)
    mark("built")
end
)";

class LevelTasksTest : public game_fixtures::cLevelTest {
protected:
    void SetUp() override {
        cLevelTest::SetUp();
        if (HasFatalFailure())
            return;
        g_marks.clear();
        resources.AddModel("field", model_fixtures::FieldModel(200.0f, 120.0f));
        content.DeclareScene("isle", "<geometry name=\"field\" model=\"field\" width=\"20\" height=\"12\"/>");
        content.DeclareScene("buildings", "<geometry name=\"shop\"/>");
        content.AddXml("building_config",
                       "<building_config><building name=\"shop\" size=\"1, 1\" pad_type=\"land\"/></building_config>");
        content.AddXml("isle_document", "<level><settings start_money=\"700\" start_workers=\"3\""
                                        " start_materials=\"25\" gold_time=\"100\" silver_time=\"200\""
                                        " bronze_time=\"300\"/></level>");
        // The bundled base itself.
        const char* source = std::getenv("ZT_SOURCE_DIR");
        ASSERT_NE(source, nullptr);
        const std::string base =
            cTempFolder::ReadFile(std::string(source) + "/content/data/scripts/level_tasks.lua");
        ASSERT_FALSE(base.empty());
        Write("level_tasks.lua", base);
    }
    void TearDown() override {
        cLevelTest::TearDown();
        resources.Clear();
    }

    cBuilding* Place(cGameLevel* level, int32_t index) {
        return dynamic_cast<cBuilding*>(level->grid.OnBuild(index, "shop", true));
    }
    // Play until the timer's next beat (about a second).
    void Beat() {
        const size_t before = Beats();
        for (int i = 0; i < 12 && Beats() == before; ++i)
            Step(0.25f);
        EXPECT_GT(Beats(), before) << "no beat in three seconds";
    }
    size_t Beats() const {
        size_t count = 0;
        for (const std::string& made : g_marks)
            count += made.compare(0, 5, "beat ") == 0 ? 1 : 0;
        return count;
    }
    size_t Count(const std::string& mark) const {
        size_t count = 0;
        for (const std::string& made : g_marks)
            count += made == mark ? 1 : 0;
        return count;
    }
    int32_t Progress() const { return state->tasks.count("shops") ? state->tasks.at("shops").current : -1; }

    model_fixtures::cTestResources resources;
};

TEST_F(LevelTasksTest, TheIslandsHooksRunBesideTheBaseWhichStartsCountsAndCompletesTheLevel) {
    Write("isle.lua", kIsland);
    cGameLevel* level = Begin();
    ASSERT_NE(level, nullptr);
    // The run starts with the document's numbers, the base's tasks set, and then the island's own start.
    ASSERT_FALSE(g_marks.empty());
    EXPECT_EQ(g_marks.front(), "start 700 3 25");
    ASSERT_EQ(state->tasks.count("shops"), 1u) << "the base set the island's tasks";
    EXPECT_EQ(state->tasks.at("shops").need, 2);
    EXPECT_EQ(Progress(), 0);

    // The island's timer work and the base's count both run once a second.
    Place(level, 0);
    Beat();
    EXPECT_EQ(Progress(), 1) << "the base counts the tasks beside the island's timer work";
    EXPECT_FALSE(results->properties.visible);

    // A finished building: the island's hook, then the base's count.
    cBuilding* second = Place(level, 5);
    ASSERT_NE(second, nullptr);
    level->CallScriptWith("OnBuildComplete", GetObjectHandle(second));
    EXPECT_EQ(Count("built"), 1u);
    EXPECT_EQ(Progress(), 2);
    for (int i = 0; i < 12 && !results->properties.visible; ++i)
        Step(0.25f);
    EXPECT_TRUE(results->properties.visible) << "every task done: the level completes";
    EXPECT_GT(state->locations["isle"].best, 0);
}

TEST_F(LevelTasksTest, AFailingHookLeavesTheTasksCountedAndItsErrorLogged) {
    Write("isle.lua", kIsland);
    cGameLevel* level = Begin();
    ASSERT_NE(level, nullptr);
    ASSERT_TRUE(Run(level->script->GetInterface(), "fail = true"));
    Place(level, 0);
    const std::string log = Logged([&] { Beat(); });
    EXPECT_NE(log.find("the island's timer work failed"), std::string::npos) << log;
    EXPECT_EQ(Progress(), 1) << "the tasks are counted although the island's work failed";

    // Once it works again, both go on.
    ASSERT_TRUE(Run(level->script->GetInterface(), "fail = false"));
    Place(level, 5);
    const std::string quiet = Logged([&] { Beat(); });
    EXPECT_EQ(quiet.find("failed"), std::string::npos) << quiet;
    EXPECT_EQ(Progress(), 2);
}

TEST_F(LevelTasksTest, AHookOfANameTheBaseNeverCallsIsReportedAsItIsSet) {
    const std::string log = Logged([&] {
        Write("isle.lua", std::string(kIsland) + "function island.on_tmier() mark('never') end\n");
        ASSERT_NE(Begin(), nullptr);
        Beat();
    });
    EXPECT_NE(log.find("level_tasks: isle_document sets a hook on_tmier that is never called"), std::string::npos)
        << log;
    EXPECT_GE(Beats(), 1u) << "the hooks of known names still run";
    EXPECT_EQ(Count("never"), 0u);
}

} // namespace
