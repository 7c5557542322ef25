/*
 * Runs one particle system: Update advances the play, emits a burst when the period and the
 * emission window allow it, then moves each particle and sorts the survivors for drawing.
 * Particles circulate between the live list and a spare list, and Create resets a reused one. The
 * finished quads stay in the particles until CopyVertices hands them out in sorted order. Play
 * must have started a sequence, and the owner must have set the transform, before an Update can
 * emit in the right place.
 */
#include "source/particles/particle_system.h"

#include <algorithm>
#include <cmath>

#include "source/math_utils.h"
#include "source/random.h"

namespace {

const float kPi = 3.1415927f;

// A draw in [-1, 1].
float Spread() {
    return 2.0f * RandomFloat() - 1.0f;
}

// Held to [0, 1]; no number gives 0.
float Clamp01(float v) {
    // Written as a negated test because NaN fails every comparison and so ends up here.
    if (!(v > 0.0f))
        return 0.0f;
    return v < 1.0f ? v : 1.0f;
}

bool ByCornerDepth(const sSystemParticle* a, const sSystemParticle* b) {
    return a->corners[0].z < b->corners[0].z;
}

const std::string& EmptyName() {
    static const std::string empty;
    return empty;
}

} // namespace

void sSystemParticle::Create(const sParticleSystemData* record, const cMatrix& spawn, const cVector3d& delta) {
    data = record;
    const sParticleSystemData& d = *record;
    orientation = spawn;
    // The translation lives in `position` only. Left in the matrix, it would be added to the
    // movement again at each Update.
    orientation.SetTranslation(cVector3d());
    position = spawn.GetTranslation();
    displacement = cVector3d();
    nextKey = previousKey = 0;
    colour = 0xFFFFFFFFu;
    age = 0.0f;
    for (sParticleVertex& corner : corners)
        corner.diffuse = 0xFFFFFFFFu;
    SetQuadTexCoords(corners);

    // Variations of this form are fractions of the base value: a life of 2 with variation 0.25
    // gives 1.5 to 2.5. The polar and azimuth variations below are added as angles instead.
    lifeTime = d.lifeTime * (1.0f + Spread() * d.lifeTimeVariation);
    const float jitter = Spread();
    angle = d.angle * (1.0f + Spread() * d.angleVariation);
    const float halfTurn = static_cast<float>(d.spinCount) * (1.0f + Spread() * d.spinCountVariation) *
                           d.spinPeriodScale;
    // halfTurn is the time for half a revolution: spinCount 2 with scale 0.5 and no variation
    // gives 1, so the angle grows by pi per second. Values near zero mean no spin and avoid a huge
    // or infinite rate.
    spin = std::fabs(halfTurn) < 1e-5f ? 0.0f : kPi / halfTurn;
    const float a1 = d.polarAngle + Spread() * d.polarVariation;
    const float a2 = d.azimuth + Spread() * d.azimuthVariation;
    // The polar angle is measured from +y, so 0 gives (0, 1, 0); the azimuth turns the direction
    // about that axis.
    cVector3d direction(std::sin(a1) * std::cos(a2), std::cos(a1), std::sin(a1) * std::sin(a2));
    if (delta.LengthSq() == 0.0f)
        direction.y = std::fabs(std::cos(a1)); // a still emitter never sends particles downwards
    else
        direction = delta.Normalized() + direction.Normalized();
    size = d.size * (1.0f + Spread() * d.sizeVariation);
    speed = d.speed * 10.0f * (1.0f + Spread() * d.speedVariation);
    velocity = direction * speed;
    // One jitter value serves all terms, so a burst is spread along the emitter's path and the
    // particles' own sideways motion instead of starting in one spot. With velocity.x 10, jitter
    // 0.5 and period 0.2 the x shift is 1.
    displacement = cVector3d(velocity.x * jitter * d.emitPeriod, 0.0f, velocity.z * jitter * d.emitPeriod) +
                   delta * jitter;
}

// With a life of 2 and both fades 0.5, age 0.25 gives 0.5, age 1 gives 1 and age 1.75 gives 0.5. A
// zero fadeIn is never divided by, since no age from 0 up is below it.
float sSystemParticle::SizeFade(float a) const {
    if (a < data->fadeIn)
        return Clamp01(a / data->fadeIn);
    if (a <= lifeTime - data->fadeOut)
        return 1.0f;
    return Clamp01((lifeTime - a) / data->fadeOut);
}

void sSystemParticle::UpdateColour() {
    const sParticleSystemData& d = *data;
    const float divisor = lifeTime >= d.lifeTime ? lifeTime : d.lifeTime + d.lifeTimeVariation;
    // Without a positive life the particle counts as at its end.
    const float t = divisor > 0.0f ? age / divisor : 1.0f;
    const uint32_t count = static_cast<uint32_t>(d.colorKeys.size());
    // The cursors only move forward, which suffices because age only grows and Create sets them
    // back. The keys must be in ascending time order; one long step may pass several.
    while (nextKey < count && d.colorKeys[nextKey].time < t) {
        previousKey = nextKey;
        ++nextKey;
    }
    if (count == 0)
        return;
    const sParticleColorKey& p = d.colorKeys[previousKey];
    sColor c(p.r, p.g, p.b, p.a);
    // Before the first key is passed both cursors are 0 and its colour is used as it is; after the
    // last, nextKey equals count and the last colour holds.
    if (nextKey < count && nextKey != previousKey) {
        const sParticleColorKey& n = d.colorKeys[nextKey];
        // Keys at 0.2 and 0.6 with t at 0.3 give 1 - 0.3 / 0.4 = 0.25, a quarter of the way to the
        // next key. A NaN key time would spoil the weight, so the earlier key's colour is kept.
        float f = 1.0f - (n.time - t) / (n.time - p.time);
        if (!std::isfinite(f))
            f = 0.0f;
        c = sColor(p.r + (n.r - p.r) * f, p.g + (n.g - p.g) * f, p.b + (n.b - p.b) * f, p.a + (n.a - p.a) * f);
    }
    colour = PackParticleColor(c);
}

bool sSystemParticle::Update(float dt, const sBillboardFrame& frame) {
    // Taken before age advances, so a particle with a fade-in has zero size in its first step.
    const float half = SizeFade(age) * size * 0.5f;
    age += dt;
    // Gravity is scaled by the particle's own drawn speed, so faster particles also bend faster.
    velocity += data->gravity * (speed * dt * 10.0f);
    cVector3d moved;
    cVector3d::Transform(moved, velocity * dt, orientation);
    displacement += moved;
    angle += spin * dt;
    UpdateColour();
    PlaceQuad(corners, position + displacement, half, angle, frame, colour);
    return age < lifeTime;
}

uint32_t cParticleSystem::EstimateCapacity(const sParticleSystemData& d) {
    // A life of 2 with variation 0.5, 10 particles a burst and a period of 0.5 gives 50.
    const double n = (double(d.lifeTime) + d.lifeTimeVariation) * d.emitCount / d.emitPeriod;
    if (!(n > 0.0))
        return 0; // a negative life or count, a zero period, no number
    return n < kMaxLiveParticles ? static_cast<uint32_t>(n) : kMaxLiveParticles;
}

cParticleSystem::cParticleSystem(const sParticleSystemData* data) : m_data(data) {
    if (!data)
        return;
    m_particles.reserve(EstimateCapacity(*data));
    for (const sParticleSequence& sequence : data->sequences)
        m_sequences[sequence.name] = sSequence{sequence.duration, sequence.looping != 0};
    CreateDeviceParts();
}

cParticleSystem::~cParticleSystem() {
    // Moves the live particles to the spare list, so the one loop below deletes them all.
    ClearParticles();
    for (sSystemParticle* p : m_spare)
        delete p;
    ReleaseDeviceParts();
}

const std::string& cParticleSystem::GetTextureName() const {
    return m_data ? m_data->textureName : EmptyName();
}

void cParticleSystem::ClearParticles() {
    for (sSystemParticle* p : m_particles)
        m_spare.push_back(p);
    m_particles.clear();
}

sSystemParticle* cParticleSystem::NewParticle() {
    if (m_spare.empty())
        return new sSystemParticle();
    // A reused particle still holds its old values; the caller must run Create before anything
    // reads it.
    sSystemParticle* p = m_spare.back();
    m_spare.pop_back();
    return p;
}

void cParticleSystem::Play(const std::string& name) {
    auto found = m_sequences.find(name);
    if (found == m_sequences.end())
        return;
    m_playing = true;
    m_time = 0.0f;
    m_accumulator = 0.0f;
    m_looping = found->second.looping;
    m_duration = m_remaining = found->second.duration;
}

void cParticleSystem::StopLooping() {
    // A play that does not loop keeps its running countdown; a second call therefore cannot extend
    // it.
    if (m_looping)
        m_remaining = m_duration;
    m_looping = false;
}

bool cParticleSystem::WindowMet() const {
    // Tests the whole span since the last burst, so a short window is not stepped over. With a
    // window from 1 to 1.1, time 1.3 and accumulator 0.5, the span 0.8 to 1.3 contains the start
    // and counts.
    const float from = m_time - m_accumulator;
    const float start = m_data->emitStart;
    const float end = m_data->emitStart + m_data->emitLength;
    return IsInRange(start, from, m_time) || IsInRange(end, from, m_time) || IsInRange(m_time, start, end);
}

void cParticleSystem::Update(float dt) {
    if (!m_data || !m_playing)
        return;
    m_time += dt;
    if (!m_looping) {
        m_remaining -= dt;
        if (m_remaining < 0.0f) {
            ClearParticles();
            m_playing = false;
        }
    }
    // Wraps into the cycle: time 2.3 in a cycle of 2 becomes 0.3.
    if (m_time > m_duration)
        m_time = m_duration > 0.0f ? std::fmod(m_time, m_duration) : 0.0f; // no cycle: no fmod by 0
    // A play that does not loop stops emitting once the time left is no more than the record's
    // lifeTime, which gives the last particles time to fade before the end clears them.
    m_accumulator += dt;
    // A play that has just ended emits nothing more: its particles would never move again.
    if (m_playing && m_accumulator >= m_data->emitPeriod && (m_looping || m_remaining - m_data->lifeTime > 0.0f) &&
        WindowMet()) {
        // Set to zero, not reduced by the period, so one Update emits at most one burst however
        // long the step.
        m_accumulator = 0.0f;
        EmitBurst();
    }
    const sBillboardFrame frame(GetBillboardView());
    // Survivors are packed to the front in place; `kept` never overtakes the read position. New
    // particles pass through here in the same step, which places their quads for the first time.
    size_t kept = 0;
    for (sSystemParticle* p : m_particles) {
        if (p->Update(dt, frame))
            m_particles[kept++] = p;
        else
            m_spare.push_back(p);
    }
    m_particles.resize(kept);
    std::sort(m_particles.begin(), m_particles.end(), ByCornerDepth);
}

void cParticleSystem::EmitBurst() {
    // The inner min keeps the unsigned subtraction from wrapping below zero.
    const uint32_t room = kMaxLiveParticles - std::min<uint32_t>(kMaxLiveParticles, m_particles.size());
    const int32_t wanted = m_data->emitCount;
    uint32_t n = wanted > 0 ? static_cast<uint32_t>(wanted) : 0;
    n = std::min(n, std::min(room, kMaxNewParticles));
    if (n == 0)
        return;
    if (!m_emissionModel) {
        // The first burst has no earlier transform, so its delta is zero and it counts as coming
        // from a still emitter.
        if (!m_previousValid) {
            m_previousTransform = m_transform;
            m_previousValid = true;
        }
        const cVector3d delta = m_transform.GetTranslation() - m_previousTransform.GetTranslation();
        for (uint32_t i = 0; i < n; ++i) {
            sSystemParticle* p = NewParticle();
            p->Create(m_data, m_transform, delta);
            m_particles.push_back(p);
        }
        m_previousTransform = m_transform;
        return;
    }
    const cBoundingBox bounds = m_emissionModel->GetEmissionBounds();
    const float w = bounds.IsEmpty() ? 0.0f : bounds.max.x - bounds.min.x;
    const float h = bounds.IsEmpty() ? 0.0f : bounds.max.y - bounds.min.y;
    // Half the diagonal of the box in x and y: 6 by 8 gives 5. Each ray starts that far from the
    // model's origin and heads back through it.
    const float reach = 0.5f * SqrtF(w * w + h * h);
    for (uint32_t i = 0; i < n; ++i) {
        const float x = RandomRange(-1.0f, 1.0f);
        const float y = RandomRange(-1.0f, 1.0f);
        const cVector3d v = cVector3d(x, y, 0.0f).Normalized();
        cVector3d hit;
        cVector3d offset;
        if (m_emissionModel->Pick(sRay{v * reach, v * -reach}, hit)) {
            const float length = hit.Length();
            // Picks a random distance between the origin and the hit, so particles fill the shape
            // instead of only lining its surface. A miss leaves the offset zero.
            offset = v * (length > 0.0f ? RandomRange(0.0f, length) : 0.0f);
        }
        cMatrix spawn;
        // Only the translation of the system's transform is used here; its rotation and scale
        // affect neither the offset nor the particle's motion.
        spawn.Translation(m_transform.GetTranslation() + offset);
        sSystemParticle* p = NewParticle();
        p->Create(m_data, spawn, cVector3d());
        m_particles.push_back(p);
    }
}

uint32_t cParticleSystem::CopyVertices(sParticleVertex* out, uint32_t first, uint32_t maxQuads) const {
    uint32_t quads = 0;
    // A `first` at or past the end copies nothing and returns 0.
    for (size_t i = first; i < m_particles.size() && quads < maxQuads; ++i, ++quads)
        std::copy(m_particles[i]->corners, m_particles[i]->corners + 4, out + 4 * quads);
    return quads;
}
