#pragma once
// Hotels as far as the level scripts reach them: every live hotel with its state and its capacity. The
// hotel's building behaviour arrives with the game simulation.

#include <cstdint>
#include <string>
#include <vector>

#include "source/scene/game_object.h"

class cHotel : public cGameObject {
public:
    cHotel(const std::string& name, cGameObject* parent);
    ~cHotel() override;

    // Every live hotel, oldest first. Main thread only.
    static const std::vector<cHotel*>& GetInstances();
    // States 1 and 2 take guests.
    bool TakesGuests() const { return state == 1 || state == 2; }

    int32_t state = 0; // 0 under construction, 1 working
    int32_t capacity = 0;
};
