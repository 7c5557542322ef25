#pragma once
// A passer-by: a figure that strolls from one of the level's work places along the roads to a cell at
// least ten cells away, stops for a moment now and then, and fades out once it is there. The level makes
// them (at most 15 at a time); each chooses one of the figures "human_1".."human_5".

#include <cstdint>
#include <limits>

#include "game/human_controller.h"

class cMoveController : public cHumanController {
public:
    enum eDirection : int32_t { kUp = 0, kLeft = 1, kRight = 2, kDown = 3, kStand = 4 };
    static constexpr float kSpeed = 20.0f;
    // Targets are drawn at least this many cells from the start.
    static constexpr float kMinTargetDistance = 10.0f;
    static constexpr int32_t kRouteAttempts = 3;
    // Draws of a target too close to the start that one attempt may take before it counts as failed: a
    // grid with no cell that far away must not keep it drawing for ever.
    static constexpr int32_t kRedrawsPerAttempt = 32;

    // Its figure, its start and its route, at once.
    cMoveController(const std::string& name, cGameObject* parent);
    ~cMoveController() override;

    // Passers-by of that level alive now.
    static int32_t GetCount(const cGameObject* level);
    // The figures a passer-by wears: the scenes "human_1" to "human_<kFigureCount>".
    static constexpr int32_t kFigureCount = 5;
    static std::string FigureScene(int32_t index);

    void Update(float dt) override;
    void OnArrive() override { arrived = true; }
    // Only road cells of the grid join the path.
    void SetTarget(const cVector3d& point) override;

    // Shows the direction's child alone and starts its "move" when it plays nothing.
    void SetDirection(int32_t d);
    // 0 up, 3 down (within 45 degrees of the y axis), else 2 leftwards, 1 rightwards.
    static int32_t DirectionOf(const cVector3d& unit);
    // The figure's offset from the path for a walking direction.
    static cVector3d SideOffset(int32_t d);

    cGameObject* figure = nullptr;
    cGameObject* directionChildren[5] = {nullptr, nullptr, nullptr, nullptr, nullptr};
    int32_t direction = kLeft;
    int32_t savedDirection = kLeft;
    cVector3d sideOffset;
    bool arrived = false;

private:
    void PlanRoute();
    // Whether "move" plays anywhere in the figure that shows: the frame's cue for the next step.
    bool IsMovePlaying() const;

    // The last step's unit direction and the direction it gave; NaN matches no step at first.
    float m_facedX = std::numeric_limits<float>::quiet_NaN();
    float m_facedY = std::numeric_limits<float>::quiet_NaN();
    int32_t m_facedDirection = kLeft;

    // The level it counts in: its parent when made.
    const cGameObject* m_countedIn;
};
