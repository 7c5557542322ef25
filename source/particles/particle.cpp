/*
 * Prepares particle records and the camera frame their quads are built in. Init fills a new or
 * recycled record at birth, including the texture coordinates that the quad placement of each
 * frame leaves alone. The frame takes its axes from a view such as GetBillboardView picks, so one
 * frame serves a whole update.
 */
#include "source/particles/particle.h"

#include <cmath>

#include "source/directx/camera.h"
#include "source/directx/graphics.h"
#include "source/random.h"

namespace {

const cCamera* s_fallbackCamera = nullptr;

} // namespace

void SetQuadTexCoords(sParticleVertex corners[4]) {
    static const float kUV[4][2] = {{1.0f, 1.0f}, {1.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 1.0f}};
    for (int k = 0; k < 4; ++k) {
        corners[k].u = kUV[k][0];
        corners[k].v = kUV[k][1];
    }
}

sBillboardFrame::sBillboardFrame() : sBillboardFrame(cMatrix::Identity()) {}

sBillboardFrame::sBillboardFrame(const cMatrix& view) {
    cMatrix t = view;
    t.Transpose();
    R = cVector3d(t.m[0][0], t.m[0][1], t.m[0][2]);
    U = cVector3d(t.m[1][0], t.m[1][1], t.m[1][2]);
    F = cVector3d(t.m[2][0], t.m[2][1], t.m[2][2]);
    E = cVector3d(t.m[3][0], t.m[3][1], t.m[3][2]);
    // Corner k pairs with entry k of the texture coordinates. With unit axes, a summed scale of 2
    // is halved to 1 and gives a quad 2 units wide.
    offsets[0] = -R - U;
    offsets[1] = U - R;
    offsets[2] = R + U;
    offsets[3] = R - U;
}

void SetBillboardFallbackCamera(const cCamera* camera) {
    s_fallbackCamera = camera;
}

const cCamera* GetBillboardFallbackCamera() {
    return s_fallbackCamera;
}

const cMatrix& GetBillboardView() {
    cGraphics* graphics = cGraphics::Peek();
    if (graphics && graphics->m_currentCamera)
        return graphics->m_currentCamera->GetView();
    if (s_fallbackCamera)
        return s_fallbackCamera->GetView();
    return cGraphics::s_view;
}

void sParticle::Init(const cVector3d& spawn, uint32_t slotCount, float life) {
    position = velocity = acceleration = cVector3d();
    origin = spawn;
    angle = angularVelocity = angularAcceleration = scale = mass = 0.0f;
    lifeTime = life;
    age = 0.0f;
    color = sColor(1.0f, 1.0f, 1.0f, 1.0f);
    if (slotCount > kRandomSlots)
        slotCount = kRandomSlots;
    // With 5 tracks, slots 0 to 4 are drawn and 5 to 31 become 0, so no value of a recycled
    // particle remains.
    for (uint32_t i = 0; i < slotCount; ++i)
        randoms[i] = RandomFloat();
    for (uint32_t i = slotCount; i < kRandomSlots; ++i)
        randoms[i] = 0.0f;
    // Means no alternative chosen; Emit then overwrites the entries of properties that have some.
    for (int32_t& c : choice)
        c = -1;
    for (sParticleVertex& v : vertices) {
        v.x = v.y = v.z = 0.0f;
        v.diffuse = 0xFFFFFFFFu;
    }
    SetQuadTexCoords(vertices);
    depth = 0.0f;
}
