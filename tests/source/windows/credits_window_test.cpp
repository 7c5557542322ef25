// The credits window: made once and reused, built from its scene, closed by a click that nothing below
// sees, out of the modal list once hidden or closed.
#include <gtest/gtest.h>

#include <string>

#include "source/scene/camera_object.h"
#include "source/windows/credits_window.h"
#include "tests/source/windows/window_fixtures.h"
#include "tests/support/scripted_input.h"

namespace {

using namespace window_fixtures;

class CreditsWindowTest : public cWindowTest {
protected:
    int CountBelowCamera(const std::string& name) {
        int count = 0;
        for (cGameObject* child : manager->GetCamera()->GetChildren())
            count += child->name == name;
        return count;
    }
};

TEST_F(CreditsWindowTest, OpeningTwiceMakesTheWindowOnceFromItsScene) {
    content.DeclareScene("credits", "<object name=\"names\"><object name=\"line1\"/></object>");
    EXPECT_EQ(GetCreditsWindow(), nullptr);
    ShowCredits(nullptr);
    cCreditsWindow* credits = GetCreditsWindow();
    ASSERT_NE(credits, nullptr);
    EXPECT_EQ(credits->GetParent(), manager->GetCamera());
    EXPECT_NE(credits->node->FindChildByPath("names/line1"), nullptr);
    EXPECT_TRUE(manager->IsTopModal(credits));
    credits->Hide();
    Frame();
    Frame();
    ShowCredits(nullptr);
    EXPECT_EQ(GetCreditsWindow(), credits);
    EXPECT_EQ(CountBelowCamera("credits"), 1);
    EXPECT_EQ(credits->GetState(), cGameWindow::kAppearing);
    // The tree destroys the window; the next opening makes a new one.
    delete credits;
    EXPECT_EQ(GetCreditsWindow(), nullptr);
}

TEST_F(CreditsWindowTest, WithoutItsSceneTheWindowIsEmptyAndSaysSo) {
    testing::internal::CaptureStderr();
    ShowCredits(nullptr);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("No scene description for object credits"), std::string::npos) << log;
    ASSERT_NE(GetCreditsWindow(), nullptr);
    EXPECT_TRUE(GetCreditsWindow()->GetChildren().empty());
    EXPECT_EQ(GetCreditsWindow()->GetState(), cGameWindow::kAppearing);
}

TEST_F(CreditsWindowTest, AClickWhileAppearingHidesThemAndNothingBelowSeesIt) {
    test::cScriptedInput input;
    ASSERT_TRUE(input.ok);
    cModalWindow* menu = new cModalWindow("menu", nullptr, true);
    auto* menuProbe = new cInputProbe("probe", menu);
    menu->Show();
    Frame();
    Frame();
    content.DeclareScene("credits", "<object name=\"names\"/>");
    ShowCredits(nullptr);
    cCreditsWindow* credits = GetCreditsWindow();
    GiveClips(credits, {{"appear", 1.0f, false}, {"disappear", 1.0f, false}});
    credits->Show();
    // Walked before the menu: once hidden, the credits no longer shield it by being the top modal object.
    credits->MoveInSiblings(true);
    Frame();
    ASSERT_EQ(credits->GetState(), cGameWindow::kAppearing);
    manager->ProcessInput();
    const int before = menuProbe->inputs;

    input.Button(0, true);
    manager->ProcessInput();
    EXPECT_EQ(credits->GetState(), cGameWindow::kDisappearing);
    EXPECT_FALSE(manager->IsTopModal(credits));
    EXPECT_TRUE(manager->IsTopModal(menu));
    EXPECT_EQ(menuProbe->inputs, before) << "the click that closed the credits reached the menu";

    // Held, then a second click while they disappear: the menu takes it and the credits go on closing.
    input.Button(0, true);
    Frame();
    manager->ProcessInput();
    EXPECT_EQ(menuProbe->inputs, before + 1);
    input.Button(0, false);
    input.Button(0, true);
    manager->ProcessInput();
    EXPECT_EQ(menuProbe->inputs, before + 2);
    EXPECT_FALSE(cGameObjectManager::inputConsumed);
    EXPECT_EQ(credits->GetState(), cGameWindow::kDisappearing);
    EXPECT_FALSE(credits->motions->IsNamedMotionPlaying("appear"));
}

TEST_F(CreditsWindowTest, HiddenOrClosedTheWindowLeavesTheModalList) {
    ShowCredits(nullptr);
    cCreditsWindow* credits = GetCreditsWindow();
    for (int state : {cGameWindow::kHidden, cGameWindow::kClosed}) {
        credits->SetModal(true);
        credits->ChangeState(state);
        EXPECT_FALSE(manager->IsTopModal(credits)) << state;
        EXPECT_TRUE(manager->modalList.empty());
    }
}

} // namespace
