#pragma once
// Makes the property track of a (kind, property) pair read from an emitter file: one creator per pair, 189
// in all. A process-wide singleton made on first use; creation is serialised by the singleton lock (the
// loading thread may be the first user) and the table is only read afterwards.

#include <cstdint>

#include "source/particles/track.h"
#include "source/singleton.h"

class cTrackFactory : public Singletone<cTrackFactory> {
public:
    using tCreator = cTrackBase* (*)(bool flag);

    // Registers every creator, property by property, kinds 0 to 8 within each.
    cTrackFactory();

    // A new track (owned by the caller) with random slot 0, owner id -1 and no keys; null for a kind
    // from 9 or a property from 21.
    cTrackBase* Create(uint32_t kind, uint32_t property, bool flag) const;

private:
    tCreator m_creators[kTrackKindCount][kTrackPropertyCount] = {};
};
