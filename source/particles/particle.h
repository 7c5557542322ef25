#pragma once
// The records both particle engines share: the quad vertex, the emitter particle record (one type for an
// emitter's state and for each of its particles), the camera frame of the billboards and the bounds that
// keep damaged content from flooding the frame.

#include <cstdint>

#include "source/color.h"
#include "source/matrix.h"
#include "source/vector3d.h"

class cCamera;

// Position, diffuse colour and one texture coordinate pair: the vertex format 0x142, 24 bytes.
struct sParticleVertex {
    float x, y, z;
    uint32_t diffuse;
    float u, v;
};
static_assert(sizeof(sParticleVertex) == 24, "a particle vertex is 24 bytes");

constexpr uint32_t kParticleVertexFormat = 0x142;

// Bounds against damaged or extreme content: a burst never creates more than kMaxNewParticles particles
// in one step, a system or emitter instance never holds more than kMaxLiveParticles, and one draw call
// covers at most kMaxQuadsPerDraw quads (16-bit indices reach 65536 vertices).
constexpr uint32_t kMaxNewParticles = 16384;
constexpr uint32_t kMaxLiveParticles = 65536;
constexpr uint32_t kMaxQuadsPerDraw = 16384;

// Texture coordinates of the four corners, fixed at creation.
void SetQuadTexCoords(sParticleVertex corners[4]);

// The 21 emitter properties, as numbered in emitter files.
enum eTrackProperty : uint32_t {
    kPropPosition = 0,
    kPropVelocity = 1,
    kPropAcceleration = 2,
    kPropAngle = 3,
    kPropAngularVelocity = 4,
    kPropAngularAcceleration = 5,
    kPropMass = 6,
    kPropScale = 7,
    kPropColor = 8,
    kPropEmit = 9,
    kPropLifeTime = 10,
    kPropPositionX = 11,
    kPropPositionY = 12,
    kPropPositionZ = 13,
    kPropVelocityX = 14,
    kPropVelocityY = 15,
    kPropVelocityZ = 16,
    kPropAccelerationX = 17,
    kPropAccelerationY = 18,
    kPropAccelerationZ = 19,
    kPropBoundingBox = 20,
};
constexpr uint32_t kTrackPropertyCount = 21;

// The nine track kinds: 0-5 act on the emitter, 6-8 on each governed particle.
enum eTrackKind : uint32_t {
    kKindCurve = 0,            // curve over the instance time
    kKindRange = 1,            // range, stored random value of the emitter state
    kKindRangeFresh = 2,       // range, fresh random value every apply
    kKindEvent = 3,            // one-off events
    kKindEventRange = 4,       // event pairs, stored random value
    kKindEventRangeFresh = 5,  // event pairs, fresh random value
    kKindParticleCurve = 6,    // curve over each particle's relative age
    kKindParticleRange = 7,    // range, the particle's stored random value
    kKindParticleRangeFresh = 8, // range, fresh random value per particle
};
constexpr uint32_t kTrackKindCount = 9;

constexpr uint32_t kRandomSlots = 32;

// Rows 0 to 3 of the transposed view: right, up, forward and the fourth row; and the four corner
// offsets -R - U, U - R, R + U, R - U.
struct sBillboardFrame {
    cVector3d R, U, F, E;
    cVector3d offsets[4];

    sBillboardFrame();
    explicit sBillboardFrame(const cMatrix& view);
};

// The view the billboards face: the camera made current last on the graphics device; before any camera
// was made current in the frame (the scene updates before it draws), the fallback camera that the scene
// registers; without either, the view last given to the device.
const cMatrix& GetBillboardView();
// The scene's own camera; null clears it. The camera must outlive its registration.
void SetBillboardFallbackCamera(const cCamera* camera);
const cCamera* GetBillboardFallbackCamera();

class cEmitterInstance;

// One record type for an emitter's state and for each particle it emits.
struct sParticle {
    cVector3d position;
    cVector3d velocity;
    cVector3d acceleration;
    cVector3d origin;
    float angle = 0.0f;
    float angularVelocity = 0.0f;
    float angularAcceleration = 0.0f;
    float scale = 0.0f;
    float mass = 0.0f;
    float lifeTime = 0.0f;
    float age = 0.0f;
    float depth = 0.0f;
    // The instance's count of the frame that last updated the particle in its pass over its own memory
    // (0: never); a particle of the list without this frame's count is updated on its own.
    uint32_t updatedIn = 0;
    sColor color;
    // What a frame writes comes next to what it reads, ahead of what it reads only at birth or from
    // tracks of ranges: a frame touches fewer lines of the particle's memory.
    sParticleVertex vertices[4];
    int32_t choice[kTrackPropertyCount];
    float randoms[kRandomSlots];

    // Position, velocity and acceleration 0; origin = the spawn point; angles, scale and mass 0; the
    // lifetime; age 0; white; the first slotCount random slots drawn (the others 0); every choice -1.
    void Init(const cVector3d& spawn, uint32_t slotCount, float life);
    // Clears what the tracks write afresh every frame; lifetime, age, origin, randoms and choices stay.
    void ClearFrame() {
        position = velocity = acceleration = cVector3d();
        angle = angularVelocity = angularAcceleration = scale = mass = 0.0f;
        color = sColor(1.0f, 1.0f, 1.0f, 1.0f);
    }
    // Places the quad in closed form from the sums of the emitter state's and the particle's fields at the
    // particle's age; true while the particle lives (age < lifeTime). Inline below: it runs once a particle
    // a frame.
    bool Update(const sParticle& emitter, const sBillboardFrame& frame, float dt);
};

// Packs a colour as ARGB: each channel x 255 truncated, clamped to 0..255 (NaN gives 0). Inline: it runs
// once a particle a frame.
inline uint32_t PackParticleColor(const sColor& colour) {
    return PackARGBTruncated(colour.a, colour.r, colour.g, colour.b);
}

// Writes the four corners of a camera-facing quad: corner k = centre + (half x offset k) turned about the
// frame's forward axis by the angle (the rotation of cMatrix::RotationAxis), all four in one colour. The
// texture coordinates are left alone.
inline void PlaceQuad(sParticleVertex corners[4], const cVector3d& centre, float half, float angle,
                      const sBillboardFrame& frame, uint32_t colour) {
    cMatrix q;
    q.RotationAxis(frame.F, angle);
    for (int k = 0; k < 4; ++k) {
        const cVector3d o = frame.offsets[k] * half;
        corners[k].x = centre.x + o.x * q.m[0][0] + o.y * q.m[1][0] + o.z * q.m[2][0];
        corners[k].y = centre.y + o.x * q.m[0][1] + o.y * q.m[1][1] + o.z * q.m[2][1];
        corners[k].z = centre.z + o.x * q.m[0][2] + o.y * q.m[1][2] + o.z * q.m[2][2];
        corners[k].diffuse = colour;
    }
}

inline bool sParticle::Update(const sParticle& e, const sBillboardFrame& frame, float dt) {
    age += dt;
    const sColor shown(color.r < e.color.r ? color.r : e.color.r, color.g < e.color.g ? color.g : e.color.g,
                       color.b < e.color.b ? color.b : e.color.b, color.a < e.color.a ? color.a : e.color.a);
    const uint32_t packed = PackParticleColor(shown);
    const float half = (e.scale + scale) * 0.5f;
    const float a2 = 0.5f * age * age;
    const float turn = (e.angle + angle) + (e.angularVelocity + angularVelocity) * age +
                       (e.angularAcceleration + angularAcceleration) * a2;
    const cVector3d centre = origin + (e.position + position) + (e.velocity + velocity) * age +
                             (e.acceleration + acceleration) * ((e.mass + mass) * a2);
    depth = cVector3d::Dot(centre - frame.E, frame.F);
    PlaceQuad(vertices, centre, half, turn, frame, packed);
    return age < lifeTime;
}
