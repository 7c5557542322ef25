/*
 * Moves a model's bump texture through a sheet of frames: Update advances a clock, FrameAt turns
 * it into a frame number, CellMatrix turns that into a texture matrix, and the matrix goes to the
 * model's current effect.
 */
#include "source/scene/water2d_object.h"

#include <cmath>

#include "source/log.h"

cWater2dObject::cWater2dObject(const std::string& name, cGameObject* parent) : cGeometryObject(name, parent) {
    properties.BindInt("frames", &frames);
    properties.BindInt("frames_per_line", &framesPerLine);
    properties.BindFloat("speed", &speed);
}

int cWater2dObject::FrameAt(int frames, float cycleTime, float speed) {
    // The negated test also catches a speed that is NaN.
    if (!(speed > 0.0f))
        return 0;
    // With 60 frames and a speed of 2, a cycle time of 0.5 gives frame 15.
    const double frame = static_cast<double>(frames) * (static_cast<double>(cycleTime) / speed);
    // Truncation of a value outside int (or of no number) is undefined: such a cycle shows frame 0.
    if (!(std::fabs(frame) < 2147483647.0))
        return 0;
    return static_cast<int>(frame);
}

bool cWater2dObject::CellMatrix(int frame, int perLine, cMatrix& matrix) {
    if (perLine < 1)
        return false;
    // Frame 15 at 8 per line is row 1, column 7: cells of 0.125, offset (0.875, 0.125).
    const int row = frame / perLine;
    const int column = frame % perLine;
    const float cell = 1.0f / static_cast<float>(perLine);
    matrix.SetIdentity();
    matrix.m[0][0] = cell;
    matrix.m[1][1] = cell;
    matrix.m[2][0] = static_cast<float>(column) * cell;
    matrix.m[2][1] = static_cast<float>(row) * cell;
    return true;
}

void cWater2dObject::Update(float dt) {
    cGeometryObject::Update(dt);
    cycleTime += dt;
    if (cycleTime >= speed)
        cycleTime = 0.0f;
    if (!CellMatrix(FrameAt(frames, cycleTime, speed), framesPerLine, bumpMatrix)) {
        if (!m_badGridLogged) {
            ZT_LOG(2, "Water %s: %d frames per line make no grid of frames; the water stands still", name.c_str(),
                   framesPerLine);
            m_badGridLogged = true;
        }
        return;
    }

    cModelInstance* instance = modelVisual->GetModelInstance();
    cShaderEffect* current = instance ? instance->GetEffect() : nullptr;
    // The parameter is looked up again only when the effect changes; without an effect it becomes
    // an empty one, which the validity test below skips.
    if (current != effect) {
        effect = current;
        bumpParameter = current ? current->GetParameter("g_BumpMatrix") : cEffectParameter();
    }
    if (bumpParameter.IsValid())
        bumpParameter.effect->SetMatrix(bumpParameter.handle, bumpMatrix);
}
