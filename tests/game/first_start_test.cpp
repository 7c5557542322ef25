// A first start finds no settings file and no players: that is what a first start is, and nothing of it is
// reported as an error, neither on the standard error before the log opens nor in the log. The settings file
// is written on the way out.
#include <gtest/gtest.h>

#include <string>

#include "tests/game/play_fixtures.h"

namespace {

using namespace play;

class FirstStart : public cBundledGameTest {};

TEST_F(FirstStart, ReportsNoErrorForTheFilesNotThereYet) {
    player.Then("waiting for the game", [] { return Game() != nullptr; }, true);
    player.ClickUntil("clicking the logos away", 900, 700, [] { return Working(Menu()); }, true);
    player.Then("waiting for the name question", [] { return Answering(GetEditBoxDialog()) != nullptr; }, true);
    testing::internal::CaptureStderr();
    const bool finished = RunToTheEnd();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(finished);
    EXPECT_EQ(said.find("Error"), std::string::npos) << said;
    EXPECT_NE(cTempFolder::ReadFile(m_settings + "/zt.xml").find("video.window"), std::string::npos);
}

} // namespace
