#pragma once
// The "water2d" object: a model whose effect's bump texture runs through the cells of a square sheet of
// frames, "frames" of them in "speed" seconds, "frames_per_line" to a row, through the effect parameter
// "g_BumpMatrix".

#include <string>

#include "source/directx/shader/shader_effect.h"
#include "source/scene/geometry_object.h"

class cWater2dObject : public cGeometryObject {
public:
    cWater2dObject(const std::string& name, cGameObject* parent);

    std::string GetTypeName() const override { return "water2d"; }
    // Base update, then the cycle advances and the bump matrix of its frame goes to the model's effect.
    void Update(float dt) override;

    // The frame shown at cycleTime: frames x (cycleTime / speed) truncated towards zero. A speed of 0 (or
    // below, or no number) and a product that is no number show frame 0.
    static int FrameAt(int frames, float cycleTime, float speed);
    // The matrix that maps texture coordinates onto cell (frame mod perLine, frame / perLine) of a grid of
    // perLine x perLine cells; false (matrix untouched) for fewer than one frame per line.
    static bool CellMatrix(int frame, int perLine, cMatrix& matrix);

    static cGameObject* Create(const std::string& name, cGameObject* parent) {
        return new cWater2dObject(name, parent);
    }

    int frames = 60;
    int framesPerLine = 8;
    // The effect last seen on the model; compared only, never used to reach the effect.
    const cShaderEffect* effect = nullptr;
    cEffectParameter bumpParameter;
    float cycleTime = 0.0f;
    float speed = 2.0f;
    // The matrix of the last update (the identity until one was made).
    cMatrix bumpMatrix;

private:
    bool m_badGridLogged = false;
};
