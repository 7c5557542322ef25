#pragma once
// The animation of one model instance, chosen from the model's data: texture frames stepping the texture
// offset through an atlas (cTextureAnimator), per-vertex values blended between keys into the instance's
// own vertices (cMorphingAnimator), or a posed skeleton (cSkeletalAnimator, skeletal_animator.h).
// Animations are addressed by the names the model file gives them.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "source/matrix.h"

class cModelControllerBase;
class cShaderEffect;
struct sMorphData;
struct sTextureAnimationData;

// What Play asks for. Texture and morphing animators use only the name.
struct sAnimationRequest {
    float weight = 1.0f;
    std::string name;
    float fadeIn = 0.0f;  // seconds
    float fadeOut = 0.0f; // seconds
    uint8_t flag = 0;     // read by no animator
};

class cAnimator {
public:
    explicit cAnimator(cModelControllerBase* owner) : m_owner(owner) {}
    virtual ~cAnimator() = default;
    cAnimator(const cAnimator&) = delete;
    cAnimator& operator=(const cAnimator&) = delete;

    // Whether the instance needs vertices of its own that the animator rewrites.
    virtual bool IsSoftwareSkinned() const = 0;
    // The animator's working copy of the vertex bytes, or null.
    virtual const std::vector<uint8_t>* GetVertexBuffer() const { return nullptr; }
    virtual bool IsLooped() const = 0;
    virtual bool IsPlaying(int /*channel*/) const { return false; }
    virtual float GetLength(int /*channel*/) const { return 0.0f; }
    // The skin matrix of a named bone; the identity for animators without bones and unknown names.
    virtual const cMatrix& GetBoneMatrix(const std::string& /*name*/) const { return cMatrix::Identity(); }
    virtual void SetTime(float seconds) = 0;
    virtual void Update(float dt) = 0;
    virtual void Play(int channel, const sAnimationRequest& request) = 0;
    // Records the looped override for later plays of the name.
    virtual void SetLooped(const std::string& name, bool looped) { m_loopedOverrides[name] = looped; }
    virtual void SetLooped(bool /*looped*/) {}
    virtual void Resume(int /*channel*/) {}
    virtual void Stop(int /*channel*/) {}
    // The duration of one pass of the named animation, for later plays.
    virtual void SetAnimationSpeed(const std::string& name, float seconds) { m_durations[name] = seconds; }
    virtual void SetShaderParams(cShaderEffect* /*effect*/) {}
    // A new animator of the same kind on the same data for another instance, with no current animation.
    virtual cAnimator* Clone(cModelControllerBase* owner) const = 0;

    // The current animation (empty, stopped and 0 until a play succeeds).
    const std::string& GetAnimationName() const { return m_name; }
    bool GetPlaying() const { return m_playing; }
    float GetTime() const { return m_time; }
    float GetAnimationLength() const { return m_length; }
    cModelControllerBase* GetOwner() const { return m_owner; }

protected:
    // The looped and duration overrides recorded for a name, over what the file gives.
    void ApplyOverrides(const std::string& name, bool& looped, float& length) const;
    // The overrides go with a clone: a copied instance plays its animations as the original does.
    void CopyOverrides(const cAnimator& other) {
        m_durations = other.m_durations;
        m_loopedOverrides = other.m_loopedOverrides;
    }

    cModelControllerBase* m_owner;
    std::map<std::string, float> m_durations;
    std::map<std::string, bool> m_loopedOverrides;
    std::string m_name;
    bool m_playing = false;
    float m_time = 0.0f;
    float m_length = 0.0f;
};

// Steps the texture offset through the frames of an atlas: frame f sits at column f mod frames-per-row and
// row f / frames-per-row, one frame width and height apart.
class cTextureAnimator : public cAnimator {
public:
    cTextureAnimator(cModelControllerBase* owner, const sTextureAnimationData& data);

    bool IsSoftwareSkinned() const override { return false; }
    bool IsLooped() const override { return m_looped; }
    void SetTime(float seconds) override;
    void Update(float dt) override;
    // An unknown name changes nothing; a known one always restarts.
    void Play(int channel, const sAnimationRequest& request) override;
    using cAnimator::SetLooped;
    void SetLooped(bool looped) override { m_looped = looped; }
    void Resume(int) override { m_playing = true; }
    void Stop(int) override { m_playing = false; }
    cAnimator* Clone(cModelControllerBase* owner) const override;

    int32_t GetFrame() const { return m_frame; }
    float GetFirstFrame() const { return m_first; }
    float GetLastFrame() const { return m_last; }

private:
    // The frame at a time of the current animation, before any clamp.
    int32_t FrameAt(float time) const;
    void ShowFrame(int32_t frame);

    const sTextureAnimationData& m_data;
    float m_first = 0.0f;
    float m_last = 0.0f;
    bool m_looped = false;
    int32_t m_frame = 0;
};

// Blends each morph track's per-vertex values between the keys around the current time and writes them
// into a working copy of the vertices, which goes to the instance's own vertex buffer.
class cMorphingAnimator : public cAnimator {
public:
    static constexpr uint32_t kNoKey = 0xFFFFFFFF;

    // Tracks whose component the vertices do not hold (or hold too small for what the track writes) are
    // left out with a log line.
    cMorphingAnimator(cModelControllerBase* owner, const sMorphData& data);

    bool IsSoftwareSkinned() const override { return true; }
    const std::vector<uint8_t>* GetVertexBuffer() const override { return &m_vertices; }
    bool IsLooped() const override { return m_looped; }
    void SetTime(float seconds) override;
    void Update(float dt) override;
    // Playing the current looped animation again while it plays does not restart it.
    void Play(int channel, const sAnimationRequest& request) override;
    void SetLooped(const std::string& name, bool looped) override;
    void SetLooped(bool looped) override { m_looped = looped; }
    void Resume(int) override { m_playing = HasKeys(); }
    void Stop(int) override { m_playing = false; }
    cAnimator* Clone(cModelControllerBase* owner) const override;

    // Positions in the key times of the current animation (kNoKey before a play, and for an animation
    // whose first time lies beyond every key: it has nothing to blend and does not play).
    uint32_t GetFirstKey() const { return m_firstKey; }
    uint32_t GetLastKey() const { return m_lastKey; }
    uint32_t GetPreviousKey() const { return m_previousKey; }
    uint32_t GetNextKey() const { return m_nextKey; }
    // The blend weight of the next key in the last write.
    float GetWeight() const { return m_weight; }

private:
    // How a track's values land in a vertex.
    enum eComponent : uint8_t { kThreeFloats = 0, kColour = 1, kTwoFloats = 2 };
    struct sTarget {
        const void* track = nullptr; // the sMorphTrack
        uint32_t offset = 0;         // byte offset of the component in a vertex
        eComponent type = kThreeFloats;
    };

    // A clone: the source's tracks on the new owner's fresh copy of the vertices.
    cMorphingAnimator(cModelControllerBase* owner, const cMorphingAnimator& source);
    bool HasKeys() const { return m_firstKey != kNoKey && m_lastKey != kNoKey; }
    // The current animation's time (0 when it has no length) as a time between its first and last key.
    float KeyTime(float time) const;
    // Moves next (and previous behind it) forward to the key time; the steps taken.
    uint32_t Advance(float keyTime);
    void WriteVertices();

    const sMorphData& m_data;
    std::vector<sTarget> m_targets;
    std::vector<uint8_t> m_vertices;
    uint32_t m_stride = 0;
    float m_first = 0.0f;
    float m_last = 0.0f;
    bool m_looped = false;
    uint32_t m_firstKey = kNoKey;
    uint32_t m_nextKey = kNoKey;
    uint32_t m_previousKey = kNoKey;
    uint32_t m_lastKey = kNoKey;
    float m_weight = 0.0f;
};
