/*
 * Evaluates a track's keys against the emitter's time or a particle's relative age, and loads and
 * saves those keys. Apply picks its branch from Kind at compile time: the emitter kinds work out
 * one value and pass it to Functor::ToEmitter, while the particle kinds go on to ApplyToParticles,
 * which calls Functor::ToParticle per particle. Read and LoadLegacy parse into a local list and
 * swap it in only on success, so evaluation never sees a half-read list.
 */
#pragma once
// The member bodies of cTrack, included where the 189 classes are instantiated (the track factory) and by
// code that needs a track of one pair directly.

#include <algorithm>

#include "source/binary_io.h"
#include "source/log.h"
#include "source/particles/track.h"
#include "source/particles/track_properties.h"
#include "source/random.h"

namespace track_io {

inline bool ReadValue(cBinaryReader& in, float& v) {
    return in.F32(v);
}
inline bool ReadValue(cBinaryReader& in, cVector3d& v) {
    return in.F32(v.x) && in.F32(v.y) && in.F32(v.z);
}
// Colours are stored alpha first.
inline bool ReadValue(cBinaryReader& in, sColor& v) {
    return in.F32(v.a) && in.F32(v.r) && in.F32(v.g) && in.F32(v.b);
}
inline void WriteValue(cBinaryWriter& out, float v) {
    out.F32(v);
}
inline void WriteValue(cBinaryWriter& out, const cVector3d& v) {
    out.F32(v.x);
    out.F32(v.y);
    out.F32(v.z);
}
// Must keep the same channel order as the colour ReadValue, or a saved track would come back with
// its channels exchanged.
inline void WriteValue(cBinaryWriter& out, const sColor& v) {
    out.F32(v.a);
    out.F32(v.r);
    out.F32(v.g);
    out.F32(v.b);
}

// A key list in the Read layout: u32 count (bounded by the bytes left), then per key time and value.
template <class T> bool ReadKeys(cBinaryReader& in, std::vector<sTrackKey<T>>& keys) {
    uint32_t count = 0;
    // A vector key takes 4 + 12 = 16 bytes, so a count of 7 is refused when 100 bytes are left.
    // The check comes before assign, so a damaged count cannot ask for a huge list.
    if (!in.Count(count, 4 + KeyValueBytes<T>()))
        return false;
    keys.assign(count, sTrackKey<T>{T(), 0.0f});
    for (sTrackKey<T>& key : keys)
        if (!in.F32(key.time) || !ReadValue(in, key.value))
            return false;
    return true;
}

// The older vector layout: three float lists merged at their common times (within 1e-5).
template <uint32_t Kind> bool ReadLegacyVectors(cBinaryReader& in, std::vector<sVectorKey>& out) {
    // Scratch lists reused call after call; one set per thread, so loads on two threads never share them.
    thread_local std::vector<sFloatKey> lists[3], halves[6];
    thread_local std::vector<float> times;
    for (std::vector<sFloatKey>& list : lists)
        if (!ReadKeys(in, list))
            return false;
    times.clear();
    for (const std::vector<sFloatKey>& list : lists)
        for (const sFloatKey& key : list)
            times.push_back(key.time);
    // The merge below compares a time only with the last one kept, so equal times must be
    // neighbours.
    std::sort(times.begin(), times.end());
    size_t kept = 0;
    // Compacts in place, as the write position never passes the read position. Times 0, 0, 0.5,
    // 0.500005, 1 become 0, 0.5, 1.
    for (float t : times)
        if (kept == 0 || !(std::fabs(t - times[kept - 1]) < 1e-5f))
            times[kept++] = t;
    times.resize(kept);

    out.clear();
    auto component = [](const std::vector<sFloatKey>& keys, float t) {
        float v = 0.0f; // a component without keys contributes 0
        Evaluate(keys, t, v);
        return v;
    };
    if (IsCurveKind(Kind)) {
        // Each component is evaluated at every merged time, so one without a key there is
        // interpolated or held. With x keys 0 at time 0 and 10 at time 1, a single y key 4 at time
        // 0.5 and no z keys, the result is (0,4,0), (5,4,0), (10,4,0).
        for (float t : times)
            out.push_back({cVector3d(component(lists[0], t), component(lists[1], t), component(lists[2], t)), t});
        return true;
    }
    // Splits each component into its minimum keys (even positions) and maximum keys (odd
    // positions): x goes to halves 0 and 1, y to 2 and 3, z to 4 and 5.
    for (int c = 0; c < 3; ++c) {
        halves[2 * c].clear();
        halves[2 * c + 1].clear();
        for (size_t i = 0; i < lists[c].size(); ++i)
            halves[2 * c + (i & 1)].push_back(lists[c][i]);
    }
    // Minimum and maximum are pushed one after the other with the same time, the alternating
    // layout EvaluateRange expects.
    for (float t : times) {
        out.push_back({cVector3d(component(halves[0], t), component(halves[2], t), component(halves[4], t)), t});
        out.push_back({cVector3d(component(halves[1], t), component(halves[3], t), component(halves[5], t)), t});
    }
    return true;
}

// Defined in track_factory.cpp, so code that instantiates Read or LoadLegacy must link with it.
void LogBadKeys(uint32_t property, uint32_t kind, const char* what);

} // namespace track_io

template <uint32_t Kind, uint32_t Property, class T, class Functor>
void cTrack<Kind, Property, T, Functor>::Apply(cEmitterInstance* target) const {
    if (!target)
        return;
    cEmitterInstance& e = *target;
    const std::vector<sTrackKey<T>>& keys = m_data.keys;
    // A slot out of range counts as 0, which selects the minimum of a range. For a pair 2 and 6, a
    // stored 0.25 gives 3.
    const float stored = randomSlot < kRandomSlots ? e.state.randoms[randomSlot] : 0.0f;
    T value;
    if constexpr (Kind == kKindCurve) {
        if (Evaluate(keys, e.time, value))
            Functor::ToEmitter(e, value, false);
    } else if constexpr (Kind == kKindRange) {
        if (EvaluateRange(keys, e.time, stored, value))
            Functor::ToEmitter(e, value, false);
    } else if constexpr (Kind == kKindRangeFresh) {
        // A new number on each call, so the value can jump between calls even where the range
        // itself does not change.
        if (EvaluateRange(keys, e.time, RandomFloat(), value))
            Functor::ToEmitter(e, value, false);
    } else if constexpr (Kind == kKindEvent) {
        // The true flag matters to the Emit property: with a step of 0.05, an event of 20 adds 20
        // to the accumulator, while a curve value of 20 adds 1.
        if (FindEvent(keys, e.time, e.step, value))
            Functor::ToEmitter(e, value, true);
    } else if constexpr (Kind == kKindEventRange) {
        if (FindEventRange(keys, e.time, e.step, stored, value))
            Functor::ToEmitter(e, value, true);
    } else if constexpr (Kind == kKindEventRangeFresh) {
        const float r = RandomFloat(); // drawn whether or not an event fires
        if (FindEventRange(keys, e.time, e.step, r, value))
            Functor::ToEmitter(e, value, true);
    } else {
        ApplyToParticles(e, e.particles.data(), e.particles.size());
    }
}

template <uint32_t Kind, uint32_t Property, class T, class Functor>
void cTrack<Kind, Property, T, Functor>::ApplyToParticles(cEmitterInstance& /*target*/,
                                                          sParticle* const* particles, size_t count) const {
    if constexpr (Kind >= kKindParticleCurve) {
        const std::vector<sTrackKey<T>>& keys = m_data.keys;
        // Gives the same values as the general loop, since Evaluate also hands two keys to
        // EvaluatePair; a change to one path must be made in the other.
        if (Kind == kKindParticleCurve && keys.size() == 2) {
            // The usual curve: its two keys read once for the whole run, each particle's value inline.
            const sTrackKey<T> a = keys[0], b = keys[1];
            for (size_t i = 0; i < count; ++i) {
                sParticle* p = particles[i];
                if (Governs(*p))
                    Functor::ToParticle(*p, EvaluatePair(a, b, p->age / p->lifeTime));
            }
            return;
        }
        T value;
        for (size_t i = 0; i < count; ++i) {
            sParticle* p = particles[i];
            // Has to come before the division, because it rejects lifetimes of 0 or less. It also
            // means that skipped particles draw no random number.
            if (!Governs(*p))
                continue;
            // An age of 1.5 in a lifetime of 6 gives 0.25. Past the end of life the value exceeds
            // 1, and evaluation goes on with the same rules, holding the last keys once their time
            // is reached.
            const float u = p->age / p->lifeTime;
            bool ok;
            // The stored range reads the particle's own random slot, so particles differ from each
            // other; the fresh range draws once per governed particle, in list order, on each
            // call.
            if constexpr (Kind == kKindParticleCurve)
                ok = Evaluate(keys, u, value);
            else if constexpr (Kind == kKindParticleRange)
                ok = EvaluateRange(keys, u, randomSlot < kRandomSlots ? p->randoms[randomSlot] : 0.0f, value);
            else
                ok = EvaluateRange(keys, u, RandomFloat(), value);
            // Keys that yield no value leave the particle as it was, and nothing stale from the
            // previous one is applied.
            if (ok)
                Functor::ToParticle(*p, value);
        }
    } else {
        (void)particles;
        (void)count;
    }
}

template <uint32_t Kind, uint32_t Property, class T, class Functor>
bool cTrack<Kind, Property, T, Functor>::Read(cStream& stream) {
    cBinaryReader in(stream);
    std::vector<sTrackKey<T>> keys;
    // Cleared before parsing, so a refused load leaves the track empty instead of keeping its
    // former keys.
    m_data.keys.clear();
    if (!track_io::ReadKeys(in, keys)) {
        track_io::LogBadKeys(Property, Kind, "its key count does not fit the bytes left");
        return false;
    }
    m_data.keys.swap(keys);
    return true;
}

template <uint32_t Kind, uint32_t Property, class T, class Functor>
bool cTrack<Kind, Property, T, Functor>::Write(cStream& stream) const {
    cBinaryWriter out(stream);
    out.U32(static_cast<uint32_t>(m_data.keys.size()));
    // Time goes before value, as ReadKeys expects, although the struct holds them the other way
    // round.
    for (const sTrackKey<T>& key : m_data.keys) {
        out.F32(key.time);
        track_io::WriteValue(out, key.value);
    }
    return out.Ok();
}

template <uint32_t Kind, uint32_t Property, class T, class Functor>
bool cTrack<Kind, Property, T, Functor>::LoadLegacy(cStream& stream) {
    cBinaryReader in(stream);
    std::vector<sTrackKey<T>> keys;
    m_data.keys.clear();
    bool ok;
    if constexpr (std::is_same_v<T, float>) {
        ok = track_io::ReadKeys(in, keys);
        // Only these three properties are scaled: 90 becomes about 1.5708. Read does no such
        // conversion, so keys saved by Write after this load are already in radians.
        if (ok && (Property == kPropAngle || Property == kPropAngularVelocity ||
                   Property == kPropAngularAcceleration))
            for (sFloatKey& key : keys)
                key.value *= 0.017453292f; // degrees to radians
    } else if constexpr (std::is_same_v<T, sColor>) {
        uint32_t count = 0;
        // Eight bytes per key: a 4-byte time and a 4-byte packed colour.
        ok = in.Count(count, 8);
        if (ok)
            keys.assign(count, sColorKey{sColor(), 0.0f});
        // A short read clears ok and ends the loop; the partly filled list is then dropped below.
        for (uint32_t i = 0; ok && i < count; ++i) {
            uint32_t packed = 0;
            ok = in.F32(keys[i].time) && in.U32(packed);
            keys[i].value.FromARGB(packed);
        }
    } else {
        ok = track_io::ReadLegacyVectors<Kind>(in, keys);
    }
    if (!ok) {
        track_io::LogBadKeys(Property, Kind, "its older key lists do not fit the bytes left");
        return false;
    }
    m_data.keys.swap(keys);
    return true;
}
