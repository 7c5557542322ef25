#include "source/particles/emitter_set.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>

#include "source/particles/emitter_data.h"
#include "source/particles/particle_resources.h"
#include "source/particles/track.h"
#include "source/random.h"

namespace {

// A type of its own rather than a function pointer, so that the sort calls it inline.
struct sByKey {
    bool operator()(const std::pair<float, uint32_t>& a, const std::pair<float, uint32_t>& b) const {
        return a.first < b.first;
    }
};

// Particles are cleared, given their tracks and updated this many at a time: they stay in the cache between
// the three steps.
constexpr size_t kBatch = 32;
// The list is in depth order, the particles' memory in no order: each pass asks for the particles a few
// places ahead before it needs them.
constexpr size_t kAhead = 4;

// Asks for the lines of a particle that a frame reads and writes: the fields at the front, the quad and
// depth behind them, and the choices.
inline void PrefetchParticle(const sParticle* p) {
    const char* at = reinterpret_cast<const char*>(p);
    __builtin_prefetch(at, 1);
    __builtin_prefetch(at + 64, 1);
    __builtin_prefetch(at + 128, 1);
    __builtin_prefetch(at + offsetof(sParticle, choice), 0);
    __builtin_prefetch(at + offsetof(sParticle, choice) + sizeof p->choice - 1, 0);
}

} // namespace

cEmitterInstance::cEmitterInstance(const cEmitterData* data) {
    state.Init(cVector3d(), kRandomSlots, 3.0f);
    SetData(data);
}

cEmitterInstance::~cEmitterInstance() {
    ClearParticles();
    for (sParticle* p : m_spare)
        if (!OwnsSlot(p))
            delete p;
}

void cEmitterInstance::AddBlock() {
    // From 64 slots, doubling up to 1024: a small effect stays small, a large one gets few blocks.
    const size_t count = std::min<size_t>(1024, std::max<size_t>(64, m_slotCount));
    m_blocks.push_back(sBlock{std::unique_ptr<sParticle[]>(new sParticle[count]()), count});
    m_slotCount += count;
    // Handed out from the lowest address up.
    sParticle* slots = m_blocks.back().slots.get();
    for (size_t i = count; i-- > 0;)
        m_spare.push_back(slots + i);
}

bool cEmitterInstance::OwnsSlot(const sParticle* p) const {
    for (const sBlock& block : m_blocks)
        if (std::less_equal<const sParticle*>()(block.slots.get(), p) &&
            std::less<const sParticle*>()(p, block.slots.get() + block.count))
            return true;
    return false;
}

void cEmitterInstance::SetData(const cEmitterData* emitter) {
    data = emitter;
    if (data) {
        data->ApplyDefaults(state);
        duration = data->duration > 0.0f ? data->duration : 0.0f;
    } else {
        duration = 0.0f;
    }
    emitShape = 0;
}

void cEmitterInstance::ClearParticles() {
    for (sParticle* p : particles)
        m_spare.push_back(p);
    particles.clear();
}

sParticle* cEmitterInstance::NewParticle() {
    if (m_spare.empty())
        AddBlock();
    sParticle* p = m_spare.back();
    m_spare.pop_back();
    return p;
}

void cEmitterInstance::Emit(const cVector3d& at) {
    if (!(emitAccumulator >= 1.0f))
        return; // fractional, negative or no number: stays owed
    const float whole = std::floor(emitAccumulator);
    // A burst beyond the bounds is paid off whole: owing it would only flood the following frames.
    emitAccumulator = std::isfinite(whole) ? emitAccumulator - whole : 0.0f;
    uint32_t room = kMaxLiveParticles - std::min<uint32_t>(kMaxLiveParticles, particles.size());
    room = std::min(room, kMaxNewParticles);
    const uint32_t n = whole < static_cast<float>(room) ? static_cast<uint32_t>(whole) : room;
    const uint32_t slotCount = data ? std::min<uint32_t>(data->GetTrackCount(), kRandomSlots) : 0;
    for (uint32_t i = 0; i < n; ++i) {
        cVector3d spawn = at;
        if (emitShape == 1) {
            spawn.z = RandomRange(at.z - boxHalfExtent.z, at.z + boxHalfExtent.z);
            spawn.y = RandomRange(at.y - boxHalfExtent.y, at.y + boxHalfExtent.y);
            spawn.x = RandomRange(at.x - boxHalfExtent.x, at.x + boxHalfExtent.x);
        }
        sParticle* p = NewParticle();
        p->Init(spawn, slotCount, state.lifeTime);
        if (data)
            for (uint32_t property = 0; property < kTrackPropertyCount; ++property) {
                const size_t alternatives = data->choiceTracks[property].size();
                if (alternatives > 0)
                    p->choice[property] = static_cast<int32_t>(Random() % alternatives);
            }
        particles.push_back(p);
    }
}

void cEmitterInstance::SortByDepth() {
    // Sorting the keys beside the list keeps the comparisons out of the particles' scattered memory; the
    // update pass has collected them in list order, so a key's place finds its particle.
    std::sort(m_sortKeys.begin(), m_sortKeys.end(), sByKey());
    m_sorted.resize(m_sortKeys.size());
    for (size_t i = 0; i < m_sortKeys.size(); ++i)
        m_sorted[i] = particles[m_sortKeys[i].second];
    particles.swap(m_sorted);
}

void cEmitterInstance::UpdateBatch(sParticle* const* batch, size_t count, const sBillboardFrame& frame, float dt) {
    for (size_t i = 0; i < count; ++i)
        batch[i]->ClearFrame();
    for (const cTrackBase* track : m_particleTracks)
        track->ApplyToParticles(*this, batch, count);
    for (size_t i = 0; i < count; ++i) {
        batch[i]->Update(state, frame, dt);
        batch[i]->updatedIn = m_frameCount;
    }
}

void cEmitterInstance::UpdateBlocks(const sBillboardFrame& frame, float dt) {
    if (++m_frameCount == 0)
        m_frameCount = 1; // 0 is a particle never updated
    sParticle* batch[kBatch];
    for (const sBlock& block : m_blocks)
        for (size_t first = 0; first < block.count; first += kBatch) {
            const size_t n = std::min(kBatch, block.count - first);
            for (size_t i = 0; i < n; ++i)
                batch[i] = block.slots.get() + first + i;
            UpdateBatch(batch, n, frame, dt);
        }
}

bool cEmitterInstance::SplitTracks() {
    m_stateTracks.clear();
    m_particleTracks.clear();
    if (!data)
        return true;
    // Running the particle tracks a few particles at a time changes nothing as long as the shared
    // generator's draws keep their order: at most one track draws a fresh value for each particle, and no
    // track drawing one a frame comes after it.
    bool freshPerParticle = false, inOrder = true;
    for (const std::vector<cTrackBase*>* list : {&data->emitterTracks, &data->particleTracks})
        for (const cTrackBase* track : *list) {
            if (track->kind >= kKindParticleCurve) {
                if (track->kind == kKindParticleRangeFresh) {
                    inOrder = inOrder && !freshPerParticle;
                    freshPerParticle = true;
                }
                m_particleTracks.push_back(track);
            } else {
                if (track->kind == kKindRangeFresh || track->kind == kKindEventRangeFresh)
                    inOrder = inOrder && !freshPerParticle;
                m_stateTracks.push_back(track);
            }
        }
    return inOrder;
}

inline void cEmitterInstance::UpdateParticle(size_t i, size_t& kept, const sBillboardFrame& frame, float dt) {
    sParticle* p = particles[i];
    if (p->Update(state, frame, dt)) {
        particles[kept] = p;
        m_sortKeys.emplace_back(p->depth, static_cast<uint32_t>(kept));
        ++kept;
    } else {
        m_spare.push_back(p);
    }
}

void cEmitterInstance::Update(const cVector3d& at, const sBillboardFrame& frame, float dt, int32_t& counter,
                              bool looping, const sColor& colour) {
    step = dt;
    time += dt;
    bool wrapped = false;
    if (looping && time >= duration) {
        if (std::fabs(duration) < 1e-5f || time - duration >= duration)
            time = dt;
        else
            time -= duration;
        step = time;
        wrapped = true;
    }
    if (time < duration || wrapped)
        Emit(at);
    else
        emitAccumulator = 0.0f; // a finished emitter owes nothing
    if (data)
        data->ResetFrame(state, emitAccumulator, step, colour);
    const size_t count = particles.size();
    size_t kept = 0;
    m_sortKeys.clear();
    const bool inOrder = SplitTracks();
    // No track draws from the generator for each particle, and most slots hold a living particle: every
    // slot is updated in memory order, and then the list, in depth order, only reads the results.
    bool freshPerParticle = false;
    for (const cTrackBase* track : m_particleTracks)
        freshPerParticle = freshPerParticle || track->kind == kKindParticleRangeFresh;
    if (inOrder && !freshPerParticle && m_spare.size() <= count) {
        for (const cTrackBase* track : m_stateTracks)
            track->Apply(this);
        UpdateBlocks(frame, dt);
        for (size_t i = 0; i < count; ++i) {
            if (i + kAhead * 2 < count)
                __builtin_prefetch(&particles[i + kAhead * 2]->depth);
            sParticle* p = particles[i];
            if (p->updatedIn != m_frameCount)
                UpdateBatch(&p, 1, frame, dt); // not of the blocks
            // What Update answered: the particle lives while its age is below its lifetime.
            if (p->age < p->lifeTime) {
                particles[kept] = p;
                m_sortKeys.emplace_back(p->depth, static_cast<uint32_t>(kept));
                ++kept;
            } else {
                m_spare.push_back(p);
            }
        }
    } else if (inOrder) {
        // The tracks of the state touch no particle: they run first. Then the particles a batch at a time,
        // each batch cleared, given its tracks and updated, in list order.
        for (const cTrackBase* track : m_stateTracks)
            track->Apply(this);
        for (size_t first = 0; first < count; first += kBatch) {
            const size_t end = std::min(count, first + kBatch);
            for (size_t i = first; i < end; ++i) {
                if (i + kAhead < count)
                    PrefetchParticle(particles[i + kAhead]);
                particles[i]->ClearFrame();
            }
            for (const cTrackBase* track : m_particleTracks)
                track->ApplyToParticles(*this, particles.data() + first, end - first);
            for (size_t i = first; i < end; ++i) {
                // The next batch is asked for while this one does the most work.
                if (i + kBatch < count)
                    PrefetchParticle(particles[i + kBatch]);
                UpdateParticle(i, kept, frame, dt);
            }
        }
    } else {
        // Every step over the whole list, the tracks in their lists' order.
        for (size_t i = 0; i < count; ++i) {
            if (i + kAhead < count)
                PrefetchParticle(particles[i + kAhead]);
            particles[i]->ClearFrame();
        }
        for (const cTrackBase* track : data->emitterTracks)
            track->Apply(this);
        for (const cTrackBase* track : data->particleTracks)
            track->Apply(this);
        for (size_t i = 0; i < count; ++i) {
            if (i + kAhead < count)
                PrefetchParticle(particles[i + kAhead]);
            UpdateParticle(i, kept, frame, dt);
        }
    }
    particles.resize(kept);
    SortByDepth();
    counter += static_cast<int32_t>(particles.size());
}

cEmitterSet::cEmitterSet(const sEmitterResourceData* data) {
    Bind(data);
}

cEmitterSet::~cEmitterSet() {
    for (cEmitterInstance* instance : instances)
        delete instance;
    instances.clear();
    ReleaseDeviceParts();
}

void cEmitterSet::Bind(const sEmitterResourceData* data) {
    m_data = data;
    BindTexture();
    duration = 0.0f;
    const size_t wanted = data ? data->emitters.size() : 0;
    while (instances.size() > wanted) {
        delete instances.back();
        instances.pop_back();
    }
    for (size_t i = 0; i < wanted; ++i) {
        const cEmitterData* emitter = data->emitters[i];
        if (i < instances.size())
            instances[i]->SetData(emitter);
        else
            instances.push_back(new cEmitterInstance(emitter));
        if (instances[i]->duration > duration)
            duration = instances[i]->duration;
    }
}

void cEmitterSet::Play() {
    playing = true;
    for (cEmitterInstance* instance : instances)
        instance->time = 0.0f;
}

void cEmitterSet::Update(float dt, const sColor& colour) {
    if (!playing)
        return;
    const float s = dt * speed;
    time += s;
    const sBillboardFrame frame(GetBillboardView());
    particleCount = 0;
    bool allFinished = true;
    bool anyParticles = false;
    for (cEmitterInstance* instance : instances) {
        instance->Update(position, frame, s, particleCount, looping, colour);
        allFinished = allFinished && instance->time >= instance->duration;
        anyParticles = anyParticles || !instance->particles.empty();
    }
    active = anyParticles || !allFinished;
    if (!allFinished)
        return;
    if (looping || !active) {
        for (cEmitterInstance* instance : instances)
            instance->time = 0.0f;
        time = 0.0f;
        if (!looping)
            playing = false;
    }
}

uint32_t cEmitterSet::CopyVertices(sParticleVertex* out, uint32_t first, uint32_t maxQuads) const {
    uint32_t skipped = 0, quads = 0;
    for (const cEmitterInstance* instance : instances)
        for (const sParticle* p : instance->particles) {
            if (skipped < first) {
                ++skipped;
                continue;
            }
            if (quads == maxQuads)
                return quads;
            std::copy(p->vertices, p->vertices + 4, out + 4 * quads);
            ++quads;
        }
    return quads;
}
