/*
 * Turns a kind and a property known only at run time into one of many compile-time track classes.
 * The constructor expands its property list through RegisterAll and RegisterProperty, which store
 * a CreateTrack instantiation for each pair; Create then only indexes the table.
 */
#include "source/particles/track_factory.h"

#include <utility>

#include "source/particles/track_impl.h"

void track_io::LogBadKeys(uint32_t property, uint32_t kind, const char* what) {
    ZT_LOG(2, "Emitter track of property %u, kind %u is damaged: %s", property, kind, what);
}

namespace {

// Every instantiation has the same signature, which lets creators of unrelated classes share one
// table.
template <uint32_t Kind, uint32_t Property> cTrackBase* CreateTrack(bool flag) {
    return new tTrackOf<Kind, Property>(flag);
}

template <uint32_t Property, uint32_t... Kinds>
void RegisterProperty(cTrackFactory::tCreator (&table)[kTrackKindCount][kTrackPropertyCount],
                      std::integer_sequence<uint32_t, Kinds...>) {
    ((table[Kinds][Property] = &CreateTrack<Kinds, Property>), ...);
}

template <uint32_t... Properties>
void RegisterAll(cTrackFactory::tCreator (&table)[kTrackKindCount][kTrackPropertyCount]) {
    (RegisterProperty<Properties>(table, std::make_integer_sequence<uint32_t, kTrackKindCount>()), ...);
}

} // namespace

cTrackFactory::cTrackFactory() {
    // The order is free, since each number is its own column; a property left out would keep null
    // creators, and Create would return null for it.
    RegisterAll<kPropPosition, kPropPositionX, kPropPositionY, kPropPositionZ, kPropVelocity, kPropVelocityX,
                kPropVelocityY, kPropVelocityZ, kPropAcceleration, kPropAccelerationX, kPropAccelerationY,
                kPropAccelerationZ, kPropAngle, kPropAngularVelocity, kPropAngularAcceleration, kPropMass,
                kPropScale, kPropColor, kPropEmit, kPropLifeTime, kPropBoundingBox>(m_creators);
}

cTrackBase* cTrackFactory::Create(uint32_t kind, uint32_t property, bool flag) const {
    // Both numbers are checked before they index the table.
    if (kind >= kTrackKindCount || property >= kTrackPropertyCount)
        return nullptr;
    tCreator creator = m_creators[kind][property];
    return creator ? creator(flag) : nullptr;
}
