#pragma once
// What each of the 21 properties does with an evaluated value. ToEmitter serves kinds 0 to 5 (the target is
// the instance: its state record, or for Emit and BoundingBox its own fields); ToParticle serves kinds 6 to
// 8 (one governed particle). Added properties sum every contribution of the frame onto the value the
// per-frame reset left; Color and LifeTime take the last value applied.

#include <cmath>

#include "source/particles/emitter_set.h"

// The common shape: the emitter's state is treated like a particle.
template <class Derived> struct sStateFunctor {
    template <class T> static void ToEmitter(cEmitterInstance& e, const T& v, bool /*event*/) {
        Derived::ToParticle(e.state, v);
    }
};

struct sPositionFunctor : sStateFunctor<sPositionFunctor> {
    static void ToParticle(sParticle& p, const cVector3d& v) { p.position += v; }
};
struct sVelocityFunctor : sStateFunctor<sVelocityFunctor> {
    static void ToParticle(sParticle& p, const cVector3d& v) { p.velocity += v; }
};
struct sAccelerationFunctor : sStateFunctor<sAccelerationFunctor> {
    static void ToParticle(sParticle& p, const cVector3d& v) { p.acceleration += v; }
};
struct sAngleFunctor : sStateFunctor<sAngleFunctor> {
    static void ToParticle(sParticle& p, float v) { p.angle += v; }
};
struct sAngularVelocityFunctor : sStateFunctor<sAngularVelocityFunctor> {
    static void ToParticle(sParticle& p, float v) { p.angularVelocity += v; }
};
struct sAngularAccelerationFunctor : sStateFunctor<sAngularAccelerationFunctor> {
    static void ToParticle(sParticle& p, float v) { p.angularAcceleration += v; }
};
struct sMassFunctor : sStateFunctor<sMassFunctor> {
    static void ToParticle(sParticle& p, float v) { p.mass += v; }
};
struct sScaleFunctor : sStateFunctor<sScaleFunctor> {
    static void ToParticle(sParticle& p, float v) { p.scale += v; }
};
struct sColorFunctor : sStateFunctor<sColorFunctor> {
    static void ToParticle(sParticle& p, const sColor& v) { p.color = v; }
};
struct sPositionXFunctor : sStateFunctor<sPositionXFunctor> {
    static void ToParticle(sParticle& p, float v) { p.position.x += v; }
};
struct sPositionYFunctor : sStateFunctor<sPositionYFunctor> {
    static void ToParticle(sParticle& p, float v) { p.position.y += v; }
};
struct sPositionZFunctor : sStateFunctor<sPositionZFunctor> {
    static void ToParticle(sParticle& p, float v) { p.position.z += v; }
};
struct sVelocityXFunctor : sStateFunctor<sVelocityXFunctor> {
    static void ToParticle(sParticle& p, float v) { p.velocity.x += v; }
};
struct sVelocityYFunctor : sStateFunctor<sVelocityYFunctor> {
    static void ToParticle(sParticle& p, float v) { p.velocity.y += v; }
};
struct sVelocityZFunctor : sStateFunctor<sVelocityZFunctor> {
    static void ToParticle(sParticle& p, float v) { p.velocity.z += v; }
};
struct sAccelerationXFunctor : sStateFunctor<sAccelerationXFunctor> {
    static void ToParticle(sParticle& p, float v) { p.acceleration.x += v; }
};
struct sAccelerationYFunctor : sStateFunctor<sAccelerationYFunctor> {
    static void ToParticle(sParticle& p, float v) { p.acceleration.y += v; }
};
struct sAccelerationZFunctor : sStateFunctor<sAccelerationZFunctor> {
    static void ToParticle(sParticle& p, float v) { p.acceleration.z += v; }
};

// The lifetime given to new particles; a particle's own lifetime is fixed at its birth.
struct sLifeTimeFunctor {
    static void ToEmitter(cEmitterInstance& e, float v, bool) { e.state.lifeTime = v; }
    static void ToParticle(sParticle&, float) {}
};

// Curves give a rate in particles per second, events a burst.
struct sEmitFunctor {
    static void ToEmitter(cEmitterInstance& e, float v, bool event) {
        e.emitAccumulator += event ? v : v * e.step;
    }
    static void ToParticle(sParticle&, float) {}
};

// Emission from a box of these half extents from now until the emitter is bound again.
struct sBoundingBoxFunctor {
    static void ToEmitter(cEmitterInstance& e, const cVector3d& v, bool) {
        e.emitShape = 1;
        e.boxHalfExtent = cVector3d(std::fabs(v.x), std::fabs(v.y), std::fabs(v.z));
    }
    static void ToParticle(sParticle&, const cVector3d&) {}
};

// Value type and functor by property number.
template <uint32_t Property> struct sPropertyTraits;
#define ZT_TRACK_PROPERTY(number, type, functor)                                                               \
    template <> struct sPropertyTraits<number> {                                                               \
        using Value = type;                                                                                    \
        using Functor = functor;                                                                               \
    }
ZT_TRACK_PROPERTY(kPropPosition, cVector3d, sPositionFunctor);
ZT_TRACK_PROPERTY(kPropVelocity, cVector3d, sVelocityFunctor);
ZT_TRACK_PROPERTY(kPropAcceleration, cVector3d, sAccelerationFunctor);
ZT_TRACK_PROPERTY(kPropAngle, float, sAngleFunctor);
ZT_TRACK_PROPERTY(kPropAngularVelocity, float, sAngularVelocityFunctor);
ZT_TRACK_PROPERTY(kPropAngularAcceleration, float, sAngularAccelerationFunctor);
ZT_TRACK_PROPERTY(kPropMass, float, sMassFunctor);
ZT_TRACK_PROPERTY(kPropScale, float, sScaleFunctor);
ZT_TRACK_PROPERTY(kPropColor, sColor, sColorFunctor);
ZT_TRACK_PROPERTY(kPropEmit, float, sEmitFunctor);
ZT_TRACK_PROPERTY(kPropLifeTime, float, sLifeTimeFunctor);
ZT_TRACK_PROPERTY(kPropPositionX, float, sPositionXFunctor);
ZT_TRACK_PROPERTY(kPropPositionY, float, sPositionYFunctor);
ZT_TRACK_PROPERTY(kPropPositionZ, float, sPositionZFunctor);
ZT_TRACK_PROPERTY(kPropVelocityX, float, sVelocityXFunctor);
ZT_TRACK_PROPERTY(kPropVelocityY, float, sVelocityYFunctor);
ZT_TRACK_PROPERTY(kPropVelocityZ, float, sVelocityZFunctor);
ZT_TRACK_PROPERTY(kPropAccelerationX, float, sAccelerationXFunctor);
ZT_TRACK_PROPERTY(kPropAccelerationY, float, sAccelerationYFunctor);
ZT_TRACK_PROPERTY(kPropAccelerationZ, float, sAccelerationZFunctor);
ZT_TRACK_PROPERTY(kPropBoundingBox, cVector3d, sBoundingBoxFunctor);
#undef ZT_TRACK_PROPERTY

template <uint32_t Kind, uint32_t Property>
using tTrackOf = cTrack<Kind, Property, typename sPropertyTraits<Property>::Value,
                        typename sPropertyTraits<Property>::Functor>;
