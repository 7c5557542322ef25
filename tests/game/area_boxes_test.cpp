// The area test of map objects with the boxes of an area gathered once (while a count of that area is under
// way) against the test that walks the area's children: both must answer alike for every object, with the
// world matrices brought up to date the same way, and the gathered boxes serve only their own area.
#include "game/area_boxes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "game/map_object.h"
#include "source/singleton.h"

namespace {

cMatrix At(float x, float y) {
    return cMatrix().Translation(cVector3d(x, y, 0.0f));
}

// A detached tree: a level, an area of square children under a holder, and map objects of 10 x 10.
struct sScene {
    cGameObject level{"level", nullptr};
    cGameObject* holder = new cGameObject("holder", &level);
    cGameObject* area = new cGameObject("range", holder);
    std::vector<cMapObject*> objects;

    cGameObject* AddChild(float x, float y, float side) {
        auto* child = new cGameObject("box", area);
        child->transform.localBounds = cBoundingBox(cVector3d(0, 0, 0), cVector3d(side, side, 0));
        child->transform.SetLocal(At(x, y));
        return child;
    }
    cMapObject* AddObject(float x, float y) {
        auto* object = new cMapObject("probe", &level);
        object->groundBox = cBoundingBox(cVector3d(0, 0, 0), cVector3d(10, 10, 1));
        object->transform.SetLocal(At(x, y));
        objects.push_back(object);
        return object;
    }
    void Settle() { cGameObject::UpdateTransformsFrom(&level); }
};

// Each object's answer, with the boxes gathered (inside a scope of the area) or walked (outside).
std::vector<bool> Answers(sScene& scene, bool gathered) {
    std::unique_ptr<cAreaBoxes::cScope> scope(gathered ? new cAreaBoxes::cScope(scene.area) : nullptr);
    std::vector<bool> answers;
    for (cMapObject* object : scene.objects)
        answers.push_back(object->OverlapsArea(scene.area));
    return answers;
}

// A map object asks the building catalogue for its type, which makes the catalogue without the game's
// content: it goes with the test, so that a level test after this one finds its buildings.
class AreaBoxes : public ::testing::Test {
protected:
    void TearDown() override { SingletoneBase::DestroyAll(); }
};

TEST_F(AreaBoxes, GatheredBoxesAnswerAsTheWalkAtEveryPlaceAndEdge) {
    // 1, 4, 5 and 19 children: a partly filled group of four and more than the boxes kept without an
    // allocation.
    for (int children : {1, 4, 5, 19}) {
        sScene scene;
        scene.holder->transform.SetLocal(At(30, -20));
        for (int k = 0; k < children; ++k)
            scene.AddChild(-40.0f + 23.0f * (k % 5), -30.0f + 17.0f * (k / 5), 10.0f);
        for (float x = -70.0f; x <= 110.0f; x += 3.5f)
            for (float y = -70.0f; y <= 90.0f; y += 4.0f)
                scene.AddObject(x, y);
        scene.Settle();
        const std::vector<bool> walked = Answers(scene, false);
        EXPECT_EQ(Answers(scene, true), walked) << children << " children";
        size_t met = 0;
        for (bool answer : walked)
            met += answer;
        EXPECT_GT(met, 0u) << children;
        EXPECT_LT(met, walked.size()) << children;
    }
}

TEST_F(AreaBoxes, EdgesTouchingAfterTheShrinkCountAndBoxesWithoutANumberNeverMeet) {
    // Both boxes shrink by 2 a side: a child of 10 at x meets an object of 10 at 0 for x in [-6, 6].
    const struct {
        float childX;
        bool meets;
    } cases[] = {{6.0f, true}, {6.5f, false}, {-6.0f, true}, {-6.5f, false}, {0.0f, true}};
    for (const auto& c : cases) {
        sScene scene;
        scene.AddChild(c.childX, 0.0f, 10.0f);
        scene.AddObject(0.0f, 0.0f);
        scene.Settle();
        EXPECT_EQ(Answers(scene, true), std::vector<bool>{c.meets}) << c.childX;
        EXPECT_EQ(Answers(scene, false), std::vector<bool>{c.meets}) << c.childX;
    }
    const float none = std::numeric_limits<float>::quiet_NaN();
    const float huge = std::numeric_limits<float>::infinity();
    sScene scene;
    cGameObject* odd = scene.AddChild(0.0f, 0.0f, 10.0f);
    odd->transform.localBounds.min.x = none;
    cMapObject* endless = scene.AddObject(0.0f, 0.0f);
    endless->groundBox = cBoundingBox(cVector3d(-huge, -huge, 0), cVector3d(huge, huge, 0));
    scene.AddObject(0.0f, 0.0f)->groundBox.max.y = none;
    scene.Settle();
    EXPECT_EQ(Answers(scene, true), (std::vector<bool>{false, false}));
    EXPECT_EQ(Answers(scene, false), (std::vector<bool>{false, false}));
}

TEST_F(AreaBoxes, MovesSinceTheScenePassAreSeenOnTheAreaAndOnEachObject) {
    sScene scene;
    scene.AddChild(0.0f, 0.0f, 10.0f);
    cMapObject* object = scene.AddObject(0.0f, 0.0f);
    scene.Settle();
    // The area's holder moved away after the scene's pass: gathered at the first test, from the new place.
    scene.holder->transform.SetLocal(At(300.0f, 0.0f));
    {
        const cAreaBoxes::cScope scope(scene.area);
        EXPECT_FALSE(object->OverlapsArea(scene.area));
        // An object moved during the count is brought up to date for its own test.
        object->transform.SetLocal(At(300.0f, 0.0f));
        EXPECT_TRUE(object->OverlapsArea(scene.area));
    }
    // The whole level moved: both follow.
    scene.level.transform.SetLocal(At(-50.0f, 20.0f));
    EXPECT_EQ(Answers(scene, true), std::vector<bool>{true});
}

TEST_F(AreaBoxes, ObjectsOfParentsMovedSinceTheScenePassAnswerAsTheWalkInAnyOrder) {
    // Objects under two groups, three of one and then three of the other, twice; then one under the level:
    // the groups (and for some cases the level above them, or one object alone) moved after the scene's
    // pass. Each object's answer inside
    // the count must be the walk's, though the chain above a parent is looked at once a count.
    const struct {
        const char* what;
        bool moveLevel, moveGroups, moveOneObject;
    } cases[] = {
        {"nothing moved", false, false, false},
        {"the groups moved", false, true, false},
        {"the level moved", true, false, false},
        {"one object moved", false, false, true},
        {"everything moved", true, true, true},
    };
    for (const auto& c : cases) {
        std::vector<bool> answers[2];
        for (bool gathered : {false, true}) {
            sScene scene;
            scene.AddChild(0.0f, 0.0f, 40.0f);
            cGameObject* groups[] = {new cGameObject("west", &scene.level),
                                     new cGameObject("east", &scene.level)};
            std::vector<cMapObject*> order;
            for (int k = 0; k < 12; ++k) {
                auto* object = new cMapObject("probe", groups[(k / 3) % 2]);
                object->groundBox = cBoundingBox(cVector3d(0, 0, 0), cVector3d(10, 10, 1));
                object->transform.SetLocal(At(-30.0f + 7.0f * k, 5.0f * (k % 3)));
                order.push_back(object);
            }
            order.push_back(scene.AddObject(45.0f, 0.0f));
            scene.Settle();
            if (c.moveLevel)
                scene.level.transform.SetLocal(At(25.0f, 0.0f));
            if (c.moveGroups) {
                groups[0]->transform.SetLocal(At(-20.0f, 0.0f));
                groups[1]->transform.SetLocal(At(15.0f, 3.0f));
            }
            if (c.moveOneObject)
                order[4]->transform.SetLocal(At(60.0f, 0.0f));
            std::unique_ptr<cAreaBoxes::cScope> scope(gathered ? new cAreaBoxes::cScope(scene.area)
                                                               : nullptr);
            for (cMapObject* object : order)
                answers[gathered].push_back(object->OverlapsArea(scene.area));
        }
        EXPECT_EQ(answers[1], answers[0]) << c.what;
        EXPECT_NE(std::count(answers[0].begin(), answers[0].end(), true), 0) << c.what;
        EXPECT_NE(std::count(answers[0].begin(), answers[0].end(), false), 0) << c.what;
    }
}

TEST_F(AreaBoxes, AScopeServesOnlyItsOwnAreaAndNestedScopesRestoreTheOuterOne) {
    sScene scene;
    scene.AddChild(0.0f, 0.0f, 10.0f);
    cMapObject* object = scene.AddObject(0.0f, 0.0f);
    auto* far = new cGameObject("far", &scene.level);
    auto* box = new cGameObject("box", far);
    box->transform.localBounds = cBoundingBox(cVector3d(0, 0, 0), cVector3d(10, 10, 0));
    box->transform.SetLocal(At(500.0f, 0.0f));
    scene.Settle();
    EXPECT_EQ(cAreaBoxes::Current(scene.area), nullptr);
    const cAreaBoxes::cScope outer(scene.area);
    EXPECT_EQ(cAreaBoxes::Current(far), nullptr);
    EXPECT_FALSE(object->OverlapsArea(far));
    {
        const cAreaBoxes::cScope inner(far);
        EXPECT_EQ(cAreaBoxes::Current(scene.area), nullptr);
        ASSERT_NE(cAreaBoxes::Current(far), nullptr);
        EXPECT_EQ(cAreaBoxes::Current(far)->GetCount(), 1u);
        EXPECT_FALSE(object->OverlapsArea(far));
        EXPECT_TRUE(object->OverlapsArea(scene.area));
    }
    ASSERT_NE(cAreaBoxes::Current(scene.area), nullptr);
    EXPECT_TRUE(object->OverlapsArea(scene.area));
    // An area without children meets nothing.
    cGameObject empty("empty", &scene.level);
    const cAreaBoxes::cScope bare(&empty);
    EXPECT_FALSE(object->OverlapsArea(&empty));
}

} // namespace
