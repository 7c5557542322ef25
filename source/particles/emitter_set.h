#pragma once
// The running emitters of an emitter resource: one cEmitterInstance per emitter, each with its state record
// and its live particles, which the emitter's property tracks write into every frame; and the cEmitterSet
// that runs them together, builds their camera-facing quads and draws them in one buffer.
//
// Main thread only. The owner (the emitter object's visual) writes `position` before each Update, starts a
// play with Play, stops it by clearing `playing`, sets `looping` and `speed`.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "source/particles/particle.h"

class cEmitterData;
class cTrackBase;
struct sEmitterResourceData;
class cShaderResource;
class cTextureResource;
class cVertexBuffer;

class cEmitterInstance {
public:
    // Binds the emitter (SetData) with a fresh state: position (0, 0, 0), 32 random slots, lifetime 3.
    explicit cEmitterInstance(const cEmitterData* data);
    ~cEmitterInstance();
    cEmitterInstance(const cEmitterInstance&) = delete;
    cEmitterInstance& operator=(const cEmitterInstance&) = delete;

    // Binds another emitter: its defaults go into the state, the duration is its cycle (never below 0) and
    // the emission shape becomes a point. Time, particles and the owed particles stay. Null binds nothing.
    void SetData(const cEmitterData* data);
    // One frame: advances and wraps the time, emits what is owed, resets and applies the tracks, updates,
    // removes the dead and sorts the particles by depth; adds the live count to the counter.
    void Update(const cVector3d& position, const sBillboardFrame& frame, float dt, int32_t& counter,
                bool looping, const sColor& colour);
    // Creates the whole particles owed (at most kMaxNewParticles at once, at most kMaxLiveParticles
    // alive); a fraction or a negative amount stays owed.
    void Emit(const cVector3d& position);
    // Removes every particle.
    void ClearParticles();

    float duration = 0.0f;
    float time = 0.0f;
    // This frame's step; after a wrap it equals the new time, so that events fire over (0, time].
    float step = 0.0f;
    sParticle state;
    std::vector<sParticle*> particles;
    float emitAccumulator = 0.0f;
    const cEmitterData* data = nullptr;
    int32_t emitShape = 0; // 0 point, 1 box
    cVector3d boxHalfExtent;

private:
    sParticle* NewParticle();
    // Splits the data's tracks into those of the state and those of each particle, in list order; false
    // when the particle tracks must each run over the whole list (see Update).
    bool SplitTracks();
    // Updates particle i, keeping it at `kept` and noting its sort key while it lives.
    void UpdateParticle(size_t i, size_t& kept, const sBillboardFrame& frame, float dt);
    void SortByDepth();

    // Depth and place in the list of the particles kept this frame.
    std::vector<std::pair<float, uint32_t>> m_sortKeys;
    std::vector<sParticle*> m_sorted;
    std::vector<const cTrackBase*> m_stateTracks;
    std::vector<const cTrackBase*> m_particleTracks;

    // Particles are made in blocks the instance owns, so that a frame can walk them in memory order while
    // the list is in depth order (a particle another owner put in the list is deleted as before).
    struct sBlock {
        std::unique_ptr<sParticle[]> slots;
        size_t count;
    };
    void AddBlock();
    bool OwnsSlot(const sParticle* p) const;
    // Clears, gives the particle tracks to and updates every slot of the blocks, a batch at a time in
    // memory order, stamping each with the frame's count.
    void UpdateBlocks(const sBillboardFrame& frame, float dt);
    void UpdateBatch(sParticle* const* batch, size_t count, const sBillboardFrame& frame, float dt);
    std::vector<sBlock> m_blocks;
    size_t m_slotCount = 0;
    uint32_t m_frameCount = 0;
    // Dead particles wait here for reuse, so a steady effect allocates nothing per frame.
    std::vector<sParticle*> m_spare;
};

class cEmitterSet {
public:
    // Stopped, not looping, speed 1, at (0, 0, 0); then Bind.
    explicit cEmitterSet(const sEmitterResourceData* data);
    ~cEmitterSet();
    cEmitterSet(const cEmitterSet&) = delete;
    cEmitterSet& operator=(const cEmitterSet&) = delete;

    // Rebinds the instances to the data's emitters by index, destroying surplus ones and creating missing
    // ones; the duration becomes the longest emitter cycle. Null binds no emitter.
    void Bind(const sEmitterResourceData* data);
    // The shader effect drawn through; an empty or unknown name draws without one.
    void SetEffect(const std::string& effectName);
    const std::string& GetEffectName() const { return m_effectName; }
    cShaderResource* GetEffect() const { return m_effect; }
    cTextureResource* GetTexture() const { return m_texture; }

    // Starts a play: playing, and every instance's cycle restarts at 0.
    void Play();
    // Only while playing: advances every instance by dt x speed at `position`, facing the current camera.
    void Update(float dt, const sColor& colour);
    // Draws the live particles of every instance with the current world transform; nothing without any.
    void Render();

    // The set's clip length: speed x duration.
    float GetLength() const { return speed * duration; }
    const sEmitterResourceData* GetData() const { return m_data; }
    // The quads of every instance in draw order from quad `first` on, at most maxQuads, as Render copies
    // them; returns the quads copied.
    uint32_t CopyVertices(sParticleVertex* out, uint32_t first, uint32_t maxQuads) const;

    cVector3d position;
    std::vector<cEmitterInstance*> instances;
    bool looping = false;
    bool playing = false;
    // True while any instance still has particles or has not finished its cycle.
    bool active = true;
    float time = 0.0f;
    float duration = 0.0f;
    float speed = 1.0f;
    int32_t particleCount = 0;

private:
    // Takes a reference of the bound data's texture, releasing the one held.
    void BindTexture();
    void ReleaseDeviceParts();

    const sEmitterResourceData* m_data = nullptr;
    std::string m_effectName;
    cTextureResource* m_texture = nullptr; // one reference
    cShaderResource* m_effect = nullptr;   // one reference
    cVertexBuffer* m_vertices = nullptr;
};
