// Hint popups: the placement table (alignment codes, flips, the overlap test, margins, fixed coordinates,
// the extra offset), measuring the content, and the hover hint's rest delay, leaving, pinning and entry
// changes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "source/windows/hint_popup.h"
#include "tests/source/windows/window_fixtures.h"
#include "tests/support/math_expect.h"
#include "tests/support/recording_visual.h"

namespace {

using namespace window_fixtures;

// Checks where a hint popup lands beside a target and when a hover hint shows or hides one. The
// placement tests set the boxes, the alignment and the limits straight on a popup, call Place and
// compare the world position with a sum worked out by hand. The hover tests build on the same
// fixture: a flag on a target's visual stands for the mouse being over it, the input pass picks
// the current entry, and the frame after it lets time pass and places the popup. World matrices
// must be refreshed after a local change, before anything is placed or measured.
cBoundingBox Box(float x0, float y0, float x1, float y1) {
    return cBoundingBox(cVector3d(x0, y0, 0), cVector3d(x1, y1, 0));
}

// Supplies targets and popups of fixed size, so expected positions can be added up by hand. The
// anchor box reaches 10 units from the target and the popup box 50 by 20 from its own origin,
// which makes a popup beside a target stand 60 away in x and 30 away in y.
class HintPopupTest : public cWindowTest {
protected:
    // A target standing at (x, y) whose own world box spans 10 units round it.
    cGameObject* Target(float x, float y) {
        cGameObject* target = new cGameObject("target", manager->GetRoot());
        target->transform.SetLocal(cMatrix().Translation(cVector3d(x, y, 0)));
        const float box[6] = {-10, -10, 0, 10, 10, 0};
        target->transform.SetLocalBounds(box);
        // The local matrix and bounds were just set; without this refresh the world position that
        // placement reads would not yet stand at (x, y).
        cGameObject::UpdateTransformsFrom(target);
        return target;
    }
    cHintPopup* Popup(const std::string& name = "popup") {
        cHintPopup* popup = new cHintPopup(name, nullptr, true);
        // Written directly instead of being measured from content, so placement can be tested
        // without a content child. Tests that do measure overwrite it.
        popup->popupBox = Box(-50, -20, 50, 20);
        popup->anchorBox = Box(-10, -10, 10, 10);
        return popup;
    }
};

// Each row is placed with fresh objects. For code 33 at (500, 400) the sums are x = 500 + 10 + 50
// = 560 and y = 400 + 10 + 20 = 430. Rows near an edge show the limits of the default screen box:
// the highest centre is 748, which is 768 - 20, and the furthest right is 974, which is 1024 - 50.
TEST_F(HintPopupTest, PlacementTable) {
    struct sCase {
        const char* what;
        // The known codes are sums of a vertical part (1 above, 2 below) and a horizontal part (16
        // minimum x, 32 maximum x), so 33 is 32 + 1. They are not read bit by bit: 5 contains 1,
        // yet the popup is not raised and stays on the target.
        uint32_t alignment;
        float tx, ty;
        cVector3d expected;
        // With flipping on, a popup that does not fit vertically goes beside the target at the
        // target's own height. Code 33 at y 740 would reach 740 + 30 + 20 = 790, past 768, so it
        // lands at (440, 740). At (30, 20) the minimum side would reach 30 - 60 - 50 = -80, so the
        // maximum side at x = 90 is taken.
        bool flip = true;
        // Off unless a row asks for it. At (500, 400) code 1 gives a popup spanning y 410 to 450
        // over a target spanning 390 to 410; they meet just at 410, and that is enough to push it
        // aside to x = 440. At x = 30 the minimum side has no room, so it goes to 90.
        bool overlapTest = false;
        // -1 leaves the coordinate to the alignment, while 0 is a real position. The margin clamp
        // still follows: fixedY 0 would put the lower edge at -20, so the popup ends at y = 20.
        float fixedX = -1, fixedY = -1;
        float rightMargin = -1;
        // Half the popup's width. At 1100 the popup cannot fit between the margins, and the
        // minimum side wins: its left edge sits at 0, so the centre stands at 1100.
        float halfWidth = 50;
    } cases[] = {
        {"33 beside the maximum corner", 33, 500, 400, {560, 430, 0}},
        {"1 above, level in x", 1, 500, 400, {500, 430, 0}},
        {"2 below", 2, 500, 400, {500, 370, 0}},
        {"16 on the minimum x side", 16, 500, 400, {440, 400, 0}},
        {"17", 17, 500, 400, {440, 430, 0}},
        {"18", 18, 500, 400, {440, 370, 0}},
        {"32 on the maximum x side", 32, 500, 400, {560, 400, 0}},
        {"34", 34, 500, 400, {560, 370, 0}},
        {"an unknown code stands on the target", 5, 500, 400, {500, 400, 0}},
        {"no room above: level on the minimum x side", 33, 500, 740, {440, 740, 0}},
        {"no room below nor left: level on the maximum x side", 34, 30, 20, {90, 20, 0}},
        {"flipping off: clamped under the top margin", 33, 500, 740, {560, 748, 0}, false},
        {"fixedY 0 before the margin clamp", 33, 500, 400, {560, 20, 0}, false, false, -1, 0},
        {"fixedX", 33, 500, 400, {100, 430, 0}, true, false, 100},
        {"sticking out on the maximum side only", 32, 1000, 400, {974, 400, 0}},
        {"wider than the screen", 1, 500, 400, {1100, 430, 0}, true, false, -1, -1, -1, 1100},
        {"the right margin moved to 800", 32, 760, 400, {750, 400, 0}, true, false, -1, -1, 800},
        {"covering the target: to the minimum x side", 1, 500, 400, {440, 430, 0}, true, true},
        {"covering it near the left edge: to the maximum x side", 1, 30, 400, {90, 430, 0}, true, true},
        {"the overlap test skipped: only clamped", 1, 30, 400, {50, 430, 0}},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.what);
        cGameObject* target = Target(c.tx, c.ty);
        cHintPopup* popup = Popup();
        popup->popupBox = Box(-c.halfWidth, -20, c.halfWidth, 20);
        popup->alignment = c.alignment;
        popup->flipEnabled = c.flip;
        // The popup's flag has the opposite sense to the table's column.
        popup->skipOverlapTest = !c.overlapTest;
        popup->fixedX = c.fixedX;
        popup->fixedY = c.fixedY;
        // Only the right margin may change here; the row with 800 expects 800 - 50 = 750 instead
        // of the unclamped 760 + 60 = 820.
        popup->SetScreenMargins(-1, -1, c.rightMargin, -1);
        popup->Place(target);
        EXPECT_VEC3_NEAR(popup->transform.world.GetTranslation(), c.expected.x, c.expected.y, c.expected.z,
                         1e-4f);
        EXPECT_EQ(popup->GetState(), cGameWindow::kAppearing);
        delete popup;
        delete target;
    }
}

// Alignment 0 leaves the popup where it stands and ignores the extra offset too: it stays at (7,
// 8, 9) although the offset is (1, 2, 3). With code 33 the offset is added after the alignment,
// giving 560 + 1 and 430 + 2, and z is the popup's own 9 + 3 = 12, not the target's 0.
TEST_F(HintPopupTest, ZeroShowsInPlaceAndTheExtraOffsetComesLastOverTheOwnDepth) {
    cGameObject* target = Target(500, 400);
    cHintPopup* popup = Popup();
    popup->transform.SetWorldMatrix(cMatrix().Translation(cVector3d(7, 8, 9)));
    cGameObject::UpdateTransformsFrom(popup);
    popup->alignment = 0;
    popup->extraOffset = cVector3d(1, 2, 3);
    popup->Place(target);
    EXPECT_VEC3_NEAR(popup->transform.world.GetTranslation(), 7, 8, 9, 0);
    EXPECT_EQ(popup->GetState(), cGameWindow::kAppearing);

    popup->alignment = 33;
    popup->Place(target);
    EXPECT_VEC3_NEAR(popup->transform.world.GetTranslation(), 561, 432, 12, 1e-4f);

    // Margins: negative values keep their side.
    popup->SetScreenMargins(5, -1, 800, 700);
    // The arguments run minimum x, minimum y, maximum x, maximum y; the -1 in second place leaves
    // the minimum y at 0.
    EXPECT_VEC3_NEAR(popup->screenBox.min, 5, 0, 0, 0);
    EXPECT_VEC3_NEAR(popup->screenBox.max, 800, 700, 0, 0);

    // Without a target there is nowhere to go: shown where it stands, with a log line.
    popup->Hide();
    // The log goes to stderr, so the capture has to start before Place and be read right after it.
    testing::internal::CaptureStderr();
    popup->Place(nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("placed without a target"), std::string::npos);
    EXPECT_EQ(popup->GetState(), cGameWindow::kAppearing);
}

// A popup is drawn over the windows shown after the one it hangs in (a story bubble beside a map shown
// before it): its sort key rises over theirs while it shows. With a modal window up elsewhere it stays
// below that window, and it comes down again; a popup inside the modal window rises.
TEST_F(HintPopupTest, APlacedPopupStandsOverLaterWindowsButNotOverAModalWindowElsewhere) {
    cGameObject* target = Target(500, 400);
    cHintPopup* popup = Popup();
    // A child that exists before the popup is placed, to show that the raised key reaches the
    // whole subtree and not just the popup.
    cGameObject* content = new cGameObject("content", popup);
    popup->Place(target);
    EXPECT_EQ(popup->sortKey, cHintPopup::kSortKey);
    EXPECT_EQ(content->sortKey, cHintPopup::kSortKey) << "its content with it";
    EXPECT_GT(cHintPopup::kSortKey, 0) << "over the windows";
    EXPECT_LT(cHintPopup::kSortKey, 100) << "under the message boxes";

    cGameWindow* options = new cGameWindow("options", nullptr, true);
    options->Show();
    options->SetModal(true);
    // Hangs in the modal window itself, unlike the first popup, so the two can be compared under
    // the same modal state.
    cHintPopup* inside = new cHintPopup("inside", options, false);
    inside->popupBox = Box(-50, -20, 50, 20);
    // Hidden and placed afresh, so the key checked next comes from a Place made while the modal
    // window is up. The key has to fall back to 0, not merely stay unraised.
    popup->Hide();
    popup->Place(target);
    EXPECT_EQ(popup->sortKey, 0) << "over the modal options";
    EXPECT_EQ(content->sortKey, 0);
    inside->Place(target);
    EXPECT_EQ(inside->sortKey, cHintPopup::kSortKey) << "the modal window's own popup";

    // Once nothing is modal any more, the next placement raises the key again, so the lowered key
    // does not stick.
    options->SetModal(false);
    popup->Hide();
    popup->Place(target);
    EXPECT_EQ(popup->sortKey, cHintPopup::kSortKey);
}

// A "bbox" child wins over the content's own bounds and is taken with its offset: a box of -5 to 5
// moved by (30, 40) gives 25 to 35 in x and 35 to 45 in y, not the content's 200 by 100.
TEST_F(HintPopupTest, TheContentIsMeasuredByItsBboxChildOrItself) {
    const float contentBox[6] = {0, 0, 0, 200, 100, 0};
    const float bboxBox[6] = {-5, -5, 0, 5, 5, 0};

    cHintPopup* withBbox = Popup("with_bbox");
    cGameObject* content = new cGameObject("content", withBbox);
    content->transform.SetLocalBounds(contentBox);
    cGameObject* bbox = new cGameObject("bbox", content);
    bbox->transform.SetLocal(cMatrix().Translation(cVector3d(30, 40, 0)));
    bbox->transform.SetLocalBounds(bboxBox);
    cGameObject::UpdateTransformsFrom(withBbox);
    withBbox->OnCreate();
    EXPECT_VEC3_NEAR(withBbox->popupBox.min, 25, 35, 0, 0);
    EXPECT_VEC3_NEAR(withBbox->popupBox.max, 35, 45, 0, 0);
    // The bbox object is there for measuring only, so reading it must also leave it hidden.
    EXPECT_FALSE(bbox->properties.visible);
    EXPECT_FALSE(bbox->justShown);

    cHintPopup* plain = Popup("plain");
    new cGameObject("content", plain);
    plain->GetChildren().front()->transform.SetLocalBounds(contentBox);
    cGameObject::UpdateTransformsFrom(plain);
    // No "bbox" child here, so the content's own bounds are used as they are.
    plain->ReadBounds();
    EXPECT_VEC3_NEAR(plain->popupBox.max, 200, 100, 0, 0);

    // Nothing to measure: the point at the origin, so placement sums stay finite.
    struct sCase {
        const char* what;
        bool withContent;
    } cases[] = {{"no content", false}, {"content without a box", true}};
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Popup() has already filled in a 100 by 40 box, so the zeros expected below prove that
        // ReadBounds overwrites the old value when there is nothing to measure.
        cHintPopup* empty = Popup("empty");
        if (c.withContent)
            new cGameObject("content", empty);
        testing::internal::CaptureStderr();
        empty->ReadBounds();
        const std::string log = testing::internal::GetCapturedStderr();
        // The log line is due exactly when the content object is missing; content that merely has
        // no bounds passes silently.
        EXPECT_EQ(log.find("has no content") != std::string::npos, !c.withContent) << log;
        EXPECT_VEC3_NEAR(empty->popupBox.min, 0, 0, 0, 0);
        EXPECT_VEC3_NEAR(empty->popupBox.max, 0, 0, 0, 0);
        empty->Place(Target(100, 100));
        // The popup has no size and keeps its default alignment, so just the anchor's reach is
        // added: 100 + 10 on both axes.
        EXPECT_VEC3_NEAR(empty->transform.world.GetTranslation(), 110, 110, 0, 0);
        delete empty;
    }
}

// One hint with two entries, each tying a drawn target to its own popup. Tests steer it through
// Hover and Turn, or bypass the mouse with ShowFor.
class HoverHintTest : public HintPopupTest {
protected:
    void SetUp() override {
        HintPopupTest::SetUp();
        hint = new cHoverHint("hint", manager->GetRoot());
        for (int i = 0; i < 2; ++i) {
            targets[i] = MakeDrawn("target" + std::to_string(i), manager->GetRoot(), nullptr);
            popups[i] = Popup("popup" + std::to_string(i));
            hint->SetEntry(cHoverHint::sEntry{targets[i], true, popups[i]});
        }
        Frame();
    }
    // The cast relies on the target coming from MakeDrawn, whose visual is the recording one. The
    // flag stays set until it is cleared, so both targets can be hit at once.
    void Hover(int i, bool on) { static_cast<cRecordingVisual*>(targets[i]->visual)->hit = on; }
    // An input pass, then an update.
    void Turn(float dt = 0.25f) {
        // Input goes first: it settles which entry is current, and the frame then counts the rest
        // time for that entry.
        manager->ProcessInput();
        Frame(dt);
    }

    cHoverHint* hint = nullptr;
    cGameObject* targets[2] = {};
    cHintPopup* popups[2] = {};
};

// The entry becomes current on the first turn, but its popup waits. Three turns of 0.25 s leave it
// hidden at 0.75 s, and the fourth, at 1.0 s, places it.
TEST_F(HoverHintTest, APopupComesAfterTheDelayAndGoesWhenTheMouseLeaves) {
    Hover(1, true);
    for (int turn = 0; turn < 3; ++turn) {
        Turn();
        EXPECT_EQ(hint->GetCurrent(), &hint->GetEntries()[1]);
        EXPECT_EQ(popups[1]->GetState(), cGameWindow::kHidden) << "turn " << turn;
    }
    Turn();
    EXPECT_EQ(hint->shownPopup, popups[1]);
    EXPECT_NE(popups[1]->GetState(), cGameWindow::kHidden);
    // Staying longer places it only once.
    Turn();
    Turn();
    // A second Place would have put it back to kAppearing, so kWorking shows it was left alone.
    EXPECT_EQ(popups[1]->GetState(), cGameWindow::kWorking);

    Hover(1, false);
    Turn();
    EXPECT_EQ(hint->GetCurrent(), nullptr);
    EXPECT_EQ(popups[1]->GetState(), cGameWindow::kClosed) << "hidden; without clips it closes in one update";
    Turn();
    EXPECT_EQ(hint->shownPopup, nullptr) << "forgotten once it reports itself invisible";
    EXPECT_EQ(popups[0]->GetState(), cGameWindow::kHidden);
}

TEST_F(HoverHintTest, APopupHiddenByOthersWhileTheMouseStaysComesBackInTheSameFrame) {
    Hover(0, true);
    // Five turns, one more than the four the rest delay takes.
    for (int turn = 0; turn < 5; ++turn)
        Turn();
    ASSERT_EQ(hint->shownPopup, popups[0]);
    // Goes round the hint, which still believes its popup is shown until the next input pass.
    popups[0]->ChangeState(cGameWindow::kHidden);
    manager->ProcessInput();
    // The input pass forgets the popup but keeps the entry current. That is why the single frame
    // below places it again, without the four turns a new hover takes.
    EXPECT_EQ(hint->shownPopup, nullptr);
    EXPECT_EQ(hint->GetCurrent(), &hint->GetEntries()[0]);
    Frame();
    EXPECT_EQ(hint->shownPopup, popups[0]);
    EXPECT_EQ(popups[0]->GetState(), cGameWindow::kAppearing);
}

// A button on a page that is switched away keeps its own visible flag and may still lie under the mouse:
// its popup must go with the page.
TEST_F(HoverHintTest, APopupGoesWhenItsTargetIsHiddenWithItsParent) {
    cGameObject* page = new cGameObject("page", manager->GetRoot());
    cGameObject* button = MakeDrawn("button", page, nullptr);
    static_cast<cRecordingVisual*>(button->visual)->hit = true;
    hint->SetEntry(cHoverHint::sEntry{button, true, popups[0]});
    Frame();
    for (int turn = 0; turn < 5; ++turn)
        Turn();
    ASSERT_EQ(hint->shownPopup, popups[0]);
    // Only the parent is hidden. The button's visual still reports a hit, so the hint has to look
    // at visibility through the tree.
    page->SetVisible(false);
    Frame();
    Turn();
    EXPECT_EQ(hint->GetCurrent(), nullptr);
    EXPECT_NE(popups[0]->GetState(), cGameWindow::kWorking);
    // Longer than the rest delay, so a hint that still accepted the button would have placed the
    // popup again by now.
    for (int turn = 0; turn < 5; ++turn)
        Turn();
    EXPECT_FALSE(popups[0]->properties.visible) << "not placed again while the page is away";
}

// Entries are tried in order and the first usable one wins. Both targets are hit, so entry 1 can
// become current only if entry 0 is passed over, first for being disabled and then for being
// hidden.
TEST_F(HoverHintTest, DisabledEntriesAndHiddenTargetsAreSkippedInOrder) {
    Hover(0, true);
    Hover(1, true);
    hint->SetEntryEnabled(targets[0], false);
    Turn();
    EXPECT_EQ(hint->GetCurrent(), &hint->GetEntries()[1]);
    // Off the target, then both on again with the first hidden in the tree.
    Hover(1, false);
    Turn();
    // Target 0 is still hit at this point; its disabled entry alone keeps it from becoming
    // current.
    EXPECT_EQ(hint->GetCurrent(), nullptr);
    hint->SetEntryEnabled(targets[0], true);
    targets[0]->SetVisible(false);
    Hover(1, true);
    Frame();
    Turn();
    EXPECT_EQ(hint->GetCurrent(), &hint->GetEntries()[1]);
    // A target without an entry is ignored.
    hint->SetEntryEnabled(hint, false);
    // Disabling an unknown target must not create an entry, unlike SetEntryPopup, which adds one.
    EXPECT_EQ(hint->GetEntries().size(), 2u);
}

// ShowFor with true skips the rest delay and needs no mouse over the target. While pinned, the
// current entry changes only through further calls, not through input.
TEST_F(HoverHintTest, PinningShowsAtOnceAndFreezesTheHint) {
    hint->ShowFor(targets[0], true);
    EXPECT_TRUE(hint->pinned);
    EXPECT_EQ(hint->shownPopup, popups[0]);
    EXPECT_EQ(popups[0]->GetState(), cGameWindow::kAppearing);
    // Frozen: the mouse on the other target changes nothing.
    Hover(1, true);
    // Six turns would be enough for the rest delay to show the other popup if the pin did not
    // hold.
    for (int turn = 0; turn < 6; ++turn)
        Turn();
    EXPECT_EQ(hint->GetCurrent(), &hint->GetEntries()[0]);
    EXPECT_EQ(popups[1]->GetState(), cGameWindow::kHidden);
    // Pinning the other one hides the first.
    hint->ShowFor(targets[1], true);
    EXPECT_EQ(popups[0]->GetState(), cGameWindow::kDisappearing);
    EXPECT_EQ(hint->GetCurrent(), &hint->GetEntries()[1]);
    hint->ShowFor(nullptr, false);
    EXPECT_FALSE(hint->pinned);
    // The hint lets go at once: the current entry and the shown popup are cleared while the popup
    // itself is still disappearing.
    hint->HidePopup();
    EXPECT_EQ(hint->GetCurrent(), nullptr);
    EXPECT_EQ(hint->shownPopup, nullptr);
    EXPECT_EQ(popups[1]->GetState(), cGameWindow::kDisappearing);
}

// Four ways of taking the current entry's popup away, each starting from a pinned popup 0. All
// must start hiding it and clear the current entry at once, without waiting for an input pass.
TEST_F(HoverHintTest, ChangingTheCurrentEntryHidesItsPopup) {
    enum eChange { kDisableEntry, kOtherPopup, kRelease, kDisableHint };
    struct sCase {
        const char* what;
        eChange change;
    } cases[] = {
        {"disabling the entry", kDisableEntry},
        {"another popup for the entry", kOtherPopup},
        {"releasing the pin", kRelease},
        {"disabling the hint", kDisableHint},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Restores what the previous case changed. Setting an entry for a known target replaces
        // it; otherwise the count of 3 expected at the end would be higher.
        hint->SetEntry(cHoverHint::sEntry{targets[0], true, popups[0]});
        hint->SetEnabled(true);
        Hover(0, true);
        hint->ShowFor(targets[0], true);
        ASSERT_EQ(popups[0]->GetState(), cGameWindow::kAppearing);
        if (c.change == kDisableEntry)
            hint->SetEntryEnabled(targets[0], false);
        else if (c.change == kOtherPopup)
            hint->SetEntryPopup(targets[0], popups[1]);
        else if (c.change == kRelease)
            hint->ShowFor(targets[0], false);
        else
            hint->SetEnabled(false);
        EXPECT_EQ(popups[0]->GetState(), cGameWindow::kDisappearing);
        EXPECT_EQ(hint->GetCurrent(), nullptr);
        // Two turns let the popup finish closing, so the next case can again expect kAppearing
        // from a fresh start.
        Turn();
        Turn();
    }
    EXPECT_FALSE(hint->properties.enabled);
    // A new target gets an entry; the anchor box reaches the entry's popup.
    hint->SetEntryPopup(hint, popups[1]);
    EXPECT_EQ(hint->GetEntries().size(), 3u);
    // Minimum corner first, then maximum. The box is given for the target but ends up in the popup
    // of that target's entry.
    const float box[6] = {-1, -2, -3, 4, 5, 6};
    hint->SetAnchorRect(hint, box);
    EXPECT_VEC3_NEAR(popups[1]->anchorBox.min, -1, -2, -3, 0);
    EXPECT_VEC3_NEAR(popups[1]->anchorBox.max, 4, 5, 6, 0);
}

} // namespace
