#pragma once
// Skeletal animation: named animation sets played on channels with weighted cross-fades pose a copy of the
// model's node tree; each bone's skin matrix (its offset matrix times its node's world matrix) then deforms
// the instance's own vertices on the processor, or goes to the instance's effect as "g_Bones" when the
// effect has that parameter (the effect then skins the model's own vertices).

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "source/directx/animator.h"
#include "source/matrix.h"
#include "source/quaternion.h"
#include "source/vector3d.h"

class cModel;
class cSkeletalAnimator;
struct sModelNode;
struct sSkeletalAnimationDef;
struct sSkeletalChannel;

// One node of the animator's tree, in depth-first pre-order (a parent before its children).
struct sSkeletalNode {
    const sModelNode* source = nullptr; // name, bone and rest pose
    int32_t parent = -1;
    // What the active sets contributed in this update.
    cVector3d scaleSum, positionSum;
    cQuaternion rotationSum{0.0f, 0.0f, 0.0f, 0.0f};
    float scaleWeight = 0.0f, rotationWeight = 0.0f, positionWeight = 0.0f;
    cMatrix world;
    bool changed = false;
};

class cSkeletalAnimationSet {
public:
    enum eState : int32_t { kFadingIn = 0, kFull = 1, kFadingOut = 2, kFinished = 3 };

    // Binds every channel whose node is in the animator's tree (the first of that name, depth-first);
    // channels of no node are skipped.
    cSkeletalAnimationSet(cSkeletalAnimator* animator, const std::string& name, const sSkeletalAnimationDef& def,
                          const std::vector<float>& keyTimes, const std::vector<sSkeletalChannel>& channels);
    virtual ~cSkeletalAnimationSet() = default;

    // Starts fading in on the channel with the request's weight and fades; one pass lasts `length` seconds.
    void Start(int channel, const sAnimationRequest& request, float length);
    void FadeOut();
    // Advances the time and the fade.
    void Update(float dt);
    // Adds the pose at the set's time, weighted by w, to the nodes it animates.
    void Sample(float w);

    const std::string& GetName() const { return m_name; }
    const sSkeletalAnimationDef& GetDefinition() const { return m_def; }
    eState GetState() const { return m_state; }
    int GetChannel() const { return m_channel; }
    float GetFade() const { return m_fade; }
    float GetTime() const { return m_time; }
    float GetLength() const { return m_length; }
    float GetBlendWeight() const { return m_blendWeight; }
    uint32_t GetFirstKey() const { return m_firstKey; }
    uint32_t GetLastKey() const { return m_lastKey; }

private:
    struct sBinding {
        uint32_t node;
        const sSkeletalChannel* channel;
    };

    // previous = next = first key, then forward while next is below the last key and its time below the
    // set's time.
    void ResetCursor();
    // The first key index whose time is at least t, at most the last index (0 with fewer than two keys).
    uint32_t KeyAtOrAfter(float t) const;

    cSkeletalAnimator* m_animator;
    std::string m_name;
    const sSkeletalAnimationDef& m_def;
    const std::vector<float>& m_keyTimes;
    std::vector<sBinding> m_bindings;
    eState m_state = kFinished;
    int m_channel = 0;
    uint32_t m_firstKey = 0, m_lastKey = 0;
    uint32_t m_previousKey = 0, m_nextKey = 0;
    float m_targetWeight = 1.0f;
    float m_fade = 1.0f;
    float m_fadeIn = 0.0f, m_fadeOut = 0.0f;
    float m_time = 0.0f, m_stateTime = 0.0f;
    float m_length = 1.0f;
    float m_blendWeight = 0.0f;
    float m_rotationMultiplier = 1.0f;

    friend class cSkeletalAnimator;
};

class cSkeletalAnimator : public cAnimator {
public:
    // Sets whose length (from SetAnimationSpeed) is not above this show their first key: they cannot be
    // divided by.
    static constexpr float kMinLength = 1e-6f;

    explicit cSkeletalAnimator(cModelControllerBase* owner);
    ~cSkeletalAnimator() override;

    // Copies the node tree, links each bone to the last node (in pre-order) that carries it, makes one set
    // per definition and, for skinning on the processor, every vertex's bone influences. Bones carried by
    // no node and weights of vertices beyond the vertices are left out with a log line.
    void Init(const cModel& model);

    // Always true: the engine draws no fixed-function vertex blending (the device's limits are recorded as
    // 0), so the instance gets vertices of its own.
    bool IsSoftwareSkinned() const override;
    bool IsLooped() const override { return true; }
    bool IsPlaying(int channel) const override;
    float GetLength(int channel) const override;
    const cMatrix& GetBoneMatrix(const std::string& name) const override;
    void SetTime(float) override {}
    void Update(float dt) override;
    // An unknown name, or a set already active, changes nothing; otherwise the other sets of the channel
    // fade out while this one fades in.
    void Play(int channel, const sAnimationRequest& request) override;
    void SetLooped(const std::string& name, bool looped) override { cAnimator::SetLooped(name, looped); }
    void SetLooped(bool) override {}
    void Stop(int channel) override;
    // An effect with "g_Bones" skins the model's own vertices with the skin matrices; without one (or
    // without an effect) the vertices are skinned on the processor.
    void SetShaderParams(cShaderEffect* effect) override;
    cAnimator* Clone(cModelControllerBase* owner) const override;

    const std::vector<sSkeletalNode>& GetNodes() const { return m_nodes; }
    const std::vector<cMatrix>& GetSkinMatrices() const { return m_skin; }
    const std::vector<cSkeletalAnimationSet*>& GetActiveSets() const { return m_active; }
    cSkeletalAnimationSet* FindSet(const std::string& name) const;
    // The node index carrying each bone; -1 for a bone no node carries.
    const std::vector<int32_t>& GetBoneNodes() const { return m_boneNodes; }
    // Whether the effect skins (the instance draws the model's own vertices).
    bool IsEffectSkinning() const { return m_effectSkinning; }
    // The influences of a vertex: [begin, end) in GetInfluences().
    struct sInfluence {
        float weight;
        uint32_t bone;
    };
    const std::vector<sInfluence>& GetInfluences() const { return m_influences; }
    const std::vector<uint32_t>& GetInfluenceStarts() const { return m_influenceStart; }
    // The node index of the first node of that name in depth-first order, or -1.
    int32_t FindNode(const std::string& name) const;

    // Skins the instance's own vertices with the current skin matrices (refilled from the model first when
    // a reset lost them).
    void SkinOnProcessor();

private:
    void FlattenNodes(const std::vector<sModelNode>& nodes, int32_t parent);
    void MakeSets();
    void ComputeNodeMatrices();

    const cModel* m_model = nullptr;
    std::vector<sSkeletalNode> m_nodes;
    std::vector<cMatrix> m_skin;
    std::vector<int32_t> m_boneNodes;
    // Per vertex, influences m_influences[m_influenceStart[v] .. m_influenceStart[v + 1]).
    std::vector<uint32_t> m_influenceStart;
    std::vector<sInfluence> m_influences;
    std::map<std::string, std::unique_ptr<cSkeletalAnimationSet>> m_sets;
    std::vector<cSkeletalAnimationSet*> m_active;
    bool m_effectSkinning = false;
    // The own vertices lag behind the skin matrices (a clone, or a return from effect skinning).
    bool m_pendingSkin = false;

    friend class cSkeletalAnimationSet;
};
