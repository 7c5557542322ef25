#pragma once
// The simpler particle engine: camera-facing particles driven by one particle-system record (a "psys"
// file). Bursts are emitted at a fixed period inside an emission window of the playing sequence's cycle;
// each particle moves with its own velocity, gravity and spin, fades its size in and out and takes its
// colour from the keys by its relative age. Main thread only (the owner may construct it elsewhere).

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "source/bounding_box.h"
#include "source/matrix.h"
#include "source/particles/particle.h"
#include "source/particles/particle_system_data.h"

class cTextureResource;
class cVertexBuffer;

// What particles can be emitted from instead of a point: a model, whose bounding box sizes the rays cast
// at it and whose surface they hit (model space).
class cEmissionModel {
public:
    virtual ~cEmissionModel() = default;
    virtual cBoundingBox GetEmissionBounds() = 0;
    // Whether the ray meets the model; on a hit the nearest point.
    virtual bool Pick(const sRay& ray, cVector3d& point) = 0;
};

// One live particle.
struct sSystemParticle {
    const sParticleSystemData* data = nullptr;
    cMatrix orientation;      // the spawn transform without its translation: local motion to world
    cVector3d position;       // spawn point (world)
    cVector3d displacement;   // world offset travelled since the spawn
    cVector3d velocity;       // in the emitter's frame
    sParticleVertex corners[4];
    uint32_t colour = 0xFFFFFFFFu;
    uint32_t nextKey = 0;
    uint32_t previousKey = 0;
    float angle = 0.0f;
    float spin = 0.0f;
    float speed = 0.0f;
    float size = 0.0f;
    float age = 0.0f;
    float lifeTime = 0.0f;

    // Draws the particle's values from the record (in a fixed order of random draws).
    void Create(const sParticleSystemData* record, const cMatrix& spawn, const cVector3d& delta);
    // Moves, turns, fades and colours the particle and rebuilds its quad; true while it lives.
    bool Update(float dt, const sBillboardFrame& frame);
    // The size factor at an age: growing over fadeIn, shrinking over the last fadeOut seconds.
    float SizeFade(float atAge) const;
    // Moves the key cursors forward to the age and packs the colour there.
    void UpdateColour();
};

class cParticleSystem {
public:
    // Stopped; reserves room for the particles the record can keep alive at once and looks the texture up.
    // A null record gives a system that never runs.
    explicit cParticleSystem(const sParticleSystemData* data);
    virtual ~cParticleSystem();
    cParticleSystem(const cParticleSystem&) = delete;
    cParticleSystem& operator=(const cParticleSystem&) = delete;

    // Starts the named sequence (time and emission restart, live particles stay); an unknown name does
    // nothing.
    void Play(const std::string& name);
    // Ends looping: the current play runs one more whole duration and stops.
    void StopLooping();
    void SetLooping(bool on) { m_looping = on; }
    bool IsLooping() const { return m_looping; }
    bool IsPlaying() const { return m_playing; }
    float GetDuration() const { return m_duration; }
    float GetRemaining() const { return m_remaining; }
    // Sets the cycle and the time left of the current play (an owner stretching a play to a length).
    void SetDuration(float seconds) { m_duration = m_remaining = seconds; }
    // Emit from this model's surface (null: from the system's position). Not owned.
    void SetEmissionModel(cEmissionModel* model) { m_emissionModel = model; }
    cEmissionModel* GetEmissionModel() const { return m_emissionModel; }
    // The owner's world matrix, before each Update.
    void SetTransform(const cMatrix& world) { m_transform = world; }

    // One step: time, end of a play that does not loop, emission, particle update, depth sort.
    void Update(float dt);
    // Draws the particles as quads of world-space corners (identity world) in depth order.
    void Render();

    // The capacity estimated from the record: trunc((lifeTime + variation) x emitCount / emitPeriod),
    // held to 0..kMaxLiveParticles.
    static uint32_t EstimateCapacity(const sParticleSystemData& data);

    const std::vector<sSystemParticle*>& GetParticles() const { return m_particles; }
    const sParticleSystemData* GetData() const { return m_data; }
    float GetTime() const { return m_time; }
    float GetAccumulator() const { return m_accumulator; }
    const std::string& GetTextureName() const;
    // Null when the record names no texture resource.
    cTextureResource* GetTexture() const { return m_texture; }
    // Copies the quads in draw order from quad `first` on, at most maxQuads; returns the quads copied.
    uint32_t CopyVertices(sParticleVertex* out, uint32_t first, uint32_t maxQuads) const;

private:
    bool WindowMet() const;
    void EmitBurst();
    void ClearParticles();
    sSystemParticle* NewParticle();
    // The quad vertex buffer and the texture reference.
    void CreateDeviceParts();
    void ReleaseDeviceParts();

    struct sSequence {
        float duration;
        bool looping;
    };

    std::vector<sSystemParticle*> m_particles;
    // Dead particles wait here for reuse, so a steady effect allocates nothing per frame.
    std::vector<sSystemParticle*> m_spare;
    cEmissionModel* m_emissionModel = nullptr;
    float m_remaining = 0.0f;
    float m_time = 0.0f;
    float m_accumulator = 0.0f;
    float m_duration = 0.0f;
    std::map<std::string, sSequence> m_sequences;
    bool m_playing = false;
    bool m_looping = false;
    bool m_previousValid = false;
    const sParticleSystemData* m_data = nullptr;
    cMatrix m_transform;
    cMatrix m_previousTransform;
    cTextureResource* m_texture = nullptr; // one reference
    cVertexBuffer* m_vertices = nullptr;
};
