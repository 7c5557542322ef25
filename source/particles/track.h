#pragma once
// Property tracks of the emitters: keys of one value type over time, bound to one of the 21 properties and
// one of the nine kinds (particle.h). The kind chooses the clock (instance time or a particle's relative
// age), curve, range or events, and where the random value of a range comes from; the property chooses
// the value type and what the value does to its target (track_properties.h).
//
// Key evaluation never reads outside the key list, whatever its layout: a curve without keys, a range
// without a whole pair and an event list without keys contribute nothing. The reader refuses such
// layouts (and counts larger than the bytes left) before they get here.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "source/color.h"
#include "source/particles/particle.h"
#include "source/vector3d.h"

class cStream;
class cEmitterInstance;

template <class T> struct sTrackKey {
    T value;
    float time;
};
using sFloatKey = sTrackKey<float>;
using sVectorKey = sTrackKey<cVector3d>;
using sColorKey = sTrackKey<sColor>;

// The keys of a track, in stream order: the file gives them in non-decreasing time and they are never
// sorted (a damaged order gives odd values, never a read outside the list).
template <class T> struct sTrackData {
    std::vector<sTrackKey<T>> keys;
};

// Bytes of a key's value in the stream: 4 for a float, 12 for a vector, 16 for a colour (a, r, g, b).
template <class T> constexpr uint32_t KeyValueBytes();
template <> constexpr uint32_t KeyValueBytes<float>() { return 4; }
template <> constexpr uint32_t KeyValueBytes<cVector3d>() { return 12; }
template <> constexpr uint32_t KeyValueBytes<sColor>() { return 16; }

// Whether a kind reads its keys as min/max pairs (1, 2, 4, 5, 7, 8), as a curve (0, 6) or as events (3).
constexpr bool IsPairKind(uint32_t kind) {
    return kind == kKindRange || kind == kKindRangeFresh || kind == kKindEventRange ||
           kind == kKindEventRangeFresh || kind == kKindParticleRange || kind == kKindParticleRangeFresh;
}
constexpr bool IsCurveKind(uint32_t kind) {
    return kind == kKindCurve || kind == kKindParticleCurve;
}
// Whether the key count fits the kind: a curve needs a key, a pair kind whole pairs (at least one), events
// any number. Tracks that do not fit are kept: a curve without keys and a pair kind without a whole pair
// give nothing, a trailing key without its partner is left out.
constexpr bool IsKeyLayoutValid(uint32_t kind, uint32_t count) {
    if (IsCurveKind(kind))
        return count >= 1;
    if (IsPairKind(kind))
        return count >= 2 && count % 2 == 0;
    return true;
}

class cTrackBase {
public:
    cTrackBase(uint32_t property, uint32_t kind, bool flag) : property(property), kind(kind), flag(flag) {}
    virtual ~cTrackBase() = default;
    cTrackBase(const cTrackBase&) = delete;
    cTrackBase& operator=(const cTrackBase&) = delete;

    // Evaluates the keys as the kind says and hands the value to the property's target: the instance's
    // state and own fields for kinds 0 to 5, each governed particle for kinds 6 to 8.
    virtual void Apply(cEmitterInstance* target) const = 0;
    // Kinds 6 to 8: what Apply does to each governed particle, for the given particles of the target only,
    // in their order (an instance applies its particle tracks a few particles at a time). Other kinds do
    // nothing here.
    virtual void ApplyToParticles(cEmitterInstance& target, sParticle* const* particles, size_t count) const = 0;
    // Replaces the keys by the stream's: u32 count, then per key f32 time and the value. A count larger
    // than the bytes left or a short stream is refused: false, a log line, and the keys are left empty. A
    // count that does not fit the kind is read as it is (see IsKeyLayoutValid).
    virtual bool Read(cStream& stream) = 0;
    // The exact inverse of Read; false when the stream takes fewer bytes.
    virtual bool Write(cStream& stream) const = 0;
    // Replaces the keys by those of the property's older layout (angles in degrees, packed colours, three
    // float lists for vectors); refused like Read.
    virtual bool LoadLegacy(cStream& stream) = 0;
    // The largest key time; 0 without keys (negative when every key time is).
    virtual float GetDuration() const = 0;
    virtual uint32_t GetKeyCount() const = 0;

    uint32_t randomSlot = 0;
    int32_t ownerId = -1;
    const uint32_t property;
    const uint32_t kind;
    const bool flag;
};

// Linear interpolation A x (1 - f) + B x f; colours go through the packed form (trunc(c x 255) / 255).
inline float LerpValue(float f, float a, float b) {
    return a * (1.0f - f) + b * f;
}
inline cVector3d LerpValue(float f, const cVector3d& a, const cVector3d& b) {
    return cVector3d(LerpValue(f, a.x, b.x), LerpValue(f, a.y, b.y), LerpValue(f, a.z, b.z));
}
inline sColor LerpValue(float f, const sColor& a, const sColor& b) {
    const sColor mixed(a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f,
                       a.a + (b.a - a.a) * f);
    sColor quantised;
    quantised.FromARGB(PackParticleColor(mixed));
    return quantised;
}

// The first key whose time is strictly greater than t, searched in [first, count); count when none is.
template <class T> uint32_t FindLaterKey(const std::vector<sTrackKey<T>>& keys, float t, uint32_t first,
                                         uint32_t count) {
    uint32_t lo = first, hi = count;
    while (lo < hi) {
        const uint32_t mid = lo + (hi - lo) / 2;
        if (keys[mid].time > t)
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

// (t - from) / (to - from) held to [0, 1]; 0 where the keys are out of order or the result is no number.
inline float KeyFraction(float t, float from, float to) {
    const float f = (t - from) / (to - from);
    if (!(f > 0.0f))
        return 0.0f;
    return f < 1.0f ? f : 1.0f;
}

// A curve of the two keys a and b at t, the usual curve: held at both ends, linear between; keys out of
// order give the key the search of Evaluate would.
template <class T> inline T EvaluatePair(const sTrackKey<T>& a, const sTrackKey<T>& b, float t) {
    if (!(b.time > t))
        return b.value;
    if (a.time > t)
        return a.value;
    return LerpValue(KeyFraction(t, a.time, b.time), a.value, b.value);
}

// The curve at t: held at the first and last keys, linear between. False without keys.
template <class T> bool Evaluate(const std::vector<sTrackKey<T>>& keys, float t, T& out) {
    const uint32_t n = static_cast<uint32_t>(keys.size());
    if (n == 0)
        return false;
    if (n == 1) {
        out = keys[0].value;
        return true;
    }
    if (n == 2) {
        out = EvaluatePair(keys[0], keys[1], t);
        return true;
    }
    const uint32_t k = FindLaterKey(keys, t, 0, n);
    if (k == n) {
        out = keys[n - 1].value;
    } else if (k == 0) {
        out = keys[0].value;
    } else {
        const sTrackKey<T>& p = keys[k - 1];
        out = LerpValue(KeyFraction(t, p.time, keys[k].time), p.value, keys[k].value);
    }
    return true;
}

// The range at t, r of the way from the minimum curve (keys 0, 2, ...) to the maximum curve (1, 3, ...).
// Only whole pairs count; false without one.
template <class T> bool EvaluateRange(const std::vector<sTrackKey<T>>& keys, float t, float r, T& out) {
    const uint32_t n = static_cast<uint32_t>(keys.size()) & ~1u;
    if (n == 0)
        return false;
    if (n == 2) {
        out = LerpValue(r, keys[0].value, keys[1].value);
        return true;
    }
    const uint32_t j = FindLaterKey(keys, t, 0, n);
    if (j >= n - 1) {
        out = LerpValue(r, keys[n - 2].value, keys[n - 1].value);
    } else if (j <= 1) {
        out = LerpValue(r, keys[0].value, keys[1].value);
    } else {
        const float f = KeyFraction(t, keys[j - 1].time, keys[j].time);
        const T lo = LerpValue(f, keys[j - 2].value, keys[j].value);
        const T hi = LerpValue(f, keys[j - 1].value, keys[j + 1].value);
        out = LerpValue(r, lo, hi);
    }
    return true;
}

// The index of the first key whose time lies in (t - step, t], or -1: at most one event per window.
template <class T> int32_t FindEventKey(const std::vector<sTrackKey<T>>& keys, float t, float step) {
    const uint32_t n = static_cast<uint32_t>(keys.size());
    const uint32_t a = FindLaterKey(keys, t - step, 0, n);
    if (a == n)
        return -1;
    const uint32_t b = FindLaterKey(keys, t, a, n);
    return b == a ? -1 : static_cast<int32_t>(a);
}

// The event of the window (t - step, t]: the key's value unchanged.
template <class T> bool FindEvent(const std::vector<sTrackKey<T>>& keys, float t, float step, T& out) {
    const int32_t a = FindEventKey(keys, t, step);
    if (a < 0)
        return false;
    out = keys[a].value;
    return true;
}

// The event pair of the window: r of the way from its minimum to its maximum. A key without a partner
// after it fires nothing.
template <class T> bool FindEventRange(const std::vector<sTrackKey<T>>& keys, float t, float step, float r,
                                       T& out) {
    const int32_t a = FindEventKey(keys, t, step);
    if (a < 0 || static_cast<size_t>(a) + 1 >= keys.size())
        return false;
    out = LerpValue(r, keys[a].value, keys[a + 1].value);
    return true;
}

template <class T> float KeysDuration(const std::vector<sTrackKey<T>>& keys) {
    if (keys.empty())
        return 0.0f;
    float result = keys[0].time;
    for (const sTrackKey<T>& key : keys)
        if (key.time > result)
            result = key.time;
    return result;
}

// The one concrete track: a class per (kind, property) pair, with the property's value type and functor.
template <uint32_t Kind, uint32_t Property, class T, class Functor> class cTrack : public cTrackBase {
public:
    explicit cTrack(bool flag) : cTrackBase(Property, Kind, flag) {}

    void Apply(cEmitterInstance* target) const override;
    void ApplyToParticles(cEmitterInstance& target, sParticle* const* particles, size_t count) const override;
    bool Read(cStream& stream) override;
    bool Write(cStream& stream) const override;
    bool LoadLegacy(cStream& stream) override;
    float GetDuration() const override { return KeysDuration(m_data.keys); }
    uint32_t GetKeyCount() const override { return static_cast<uint32_t>(m_data.keys.size()); }

    const std::vector<sTrackKey<T>>& GetKeys() const { return m_data.keys; }
    std::vector<sTrackKey<T>>& Keys() { return m_data.keys; }

private:
    // Whether the track acts on the particle: one that lives and chose this track (a NaN lifetime fails).
    bool Governs(const sParticle& p) const { return p.lifeTime > 0.0f && p.choice[Property] == ownerId; }

    sTrackData<T> m_data;
};
