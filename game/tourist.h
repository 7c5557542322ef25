#pragma once
// Tourists come to the island while its rating exceeds the tourists present. An arrival point
// ("tourist_wait") turns the difference, the waiting tourists, into guests: at the start of a level it
// fills the hotels at once; during play it sends one walking tourist every 0.2 s to the first owned working
// hotel with a free place, and when the rating falls below the tourists present it takes tourists away
// again, the newest walkers first, then guests from the hotels at the end of the list. A walking tourist
// already counts among the HUD's tourists and holds a place in its hotel until it arrives.

#include <cstdint>
#include <string>
#include <vector>

#include "game/human_controller.h"
#include "game/map_object.h"

class cHotel;

// A tourist walking from the level's work places to its hotel with a suitcase, at 200 units a second. Its
// own events "on_reach_target" (it entered the hotel) and "on_demolish_hotel" (its hotel was demolished,
// sold or is gone) tell its arrival point.
class cTouristController : public cHumanController {
public:
    static constexpr float kSpeed = 200.0f;

    // Promises the walker a place in the hotel.
    cTouristController(const std::string& name, cHotel* hotel, cGameObject* parent);

    // The walk; a hotel that is gone, being demolished or no longer the player's is lost.
    void Update(float dt) override;
    void OnArrive() override { EnterHotel(); }
    // The walker becomes a guest of its hotel, unless the hotel was lost meanwhile.
    void EnterHotel();
    // A new path from the level's work places to the target.
    void RouteToHotel(const sCellRect& target);
    // The hotel as long as it lives, else null.
    cHotel* Hotel() const;

    // The hotel's object handle: the walker may outlive it.
    int32_t hotelHandle = 0;

private:
    bool HotelLost() const;
};

class cTourist : public cBuilding {
public:
    static constexpr float kSendPeriod = 0.2f;

    cTourist(const std::string& name, cGameObject* level);
    ~cTourist() override;

    // Every live arrival point, in creation order. Main thread only.
    static const std::vector<cTourist*>& GetInstances();

    void Update(float dt) override;
    // Never offered for sale, never demolished.
    bool IsAvailable() const override { return false; }
    bool CanDemolish() const override { return false; }

    // Handlers of a walker's "on_reach_target" and "on_demolish_hotel"; a walker this point no longer
    // sends is left alone.
    void OnWalkerArrived(cGameObject* walker);
    void OnWalkerHotelLost(cGameObject* walker);
    // A new run: the walkers still on their way go, without a word to the HUD (its count starts again) and
    // giving their places back to hotels that are still there.
    void DropWalkers();

    // The waiting number last shown; -100 so that the first update shows it.
    int32_t lastWaiting = -100;
    // Walking tourists this point sent, oldest first.
    std::vector<cTouristController*> walkers;
    float sendTimer = 0.0f;

private:
    // The hotels, from the last, take the waiting tourists at once while the level waits to start.
    void FillHotels();
    // Walkers, then guests, leave until the waiting number is no longer negative or nobody is left.
    int32_t SendAway(int32_t waiting);
    void SendWalker();
    // Takes the walker out of the list; false when it was not there.
    bool Forget(cGameObject* walker);
};
