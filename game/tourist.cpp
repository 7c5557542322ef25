#include "game/tourist.h"

#include <algorithm>

#include "game/cell_grid.h"
#include "game/game_level.h"
#include "game/hotel.h"
#include "source/log.h"
#include "source/scene/object_handles.h"
#include "source/scene/scene_resource.h"
#include "source/windows/game_panel.h"

namespace {

std::vector<cTourist*>& Instances() {
    static std::vector<cTourist*> instances;
    return instances;
}

// The island's rating: the tourists it draws. The HUD holds it.
int32_t Rating(const cGamePanel& panel) {
    return panel.hud.rating;
}

int32_t Waiting(const cGamePanel& panel) {
    return HoldToInt32(int64_t{Rating(panel)} - panel.hud.tourists);
}

// A hotel on its way out (a restart disposes of the last run's in the frame that starts the new one) takes
// nobody: its guests would leave with it and still count.
bool HasRoomFor(const cHotel* hotel) {
    return hotel->owned && !hotel->deletePending && hotel->TakesGuests() && hotel->FreePlaces() > 0;
}

} // namespace

// ---- cTouristController ----

cTouristController::cTouristController(const std::string& name, cHotel* hotel, cGameObject* parent)
    : cHumanController(name, parent), hotelHandle(GetObjectHandle(hotel)) {
    static bool missingLogged = false;
    cResourceRef<cSceneResource> scene("suitcase");
    if (scene && scene->GetRoot())
        CreateChildren(scene->GetRoot());
    else if (!missingLogged) {
        missingLogged = true;
        ZT_LOG(1, "No figure scene \"suitcase\": tourists walk unseen");
    }
    if (cGameObject* figure = node->FindChild("parent"))
        figure->motions->PlayMotion("move");
    speed = kSpeed;
    if (hotel)
        hotel->reserved = HoldToInt32(int64_t{hotel->reserved} + 1);
}

cHotel* cTouristController::Hotel() const {
    return cHotel::FromHandle(hotelHandle);
}

bool cTouristController::HotelLost() const {
    const cHotel* live = Hotel();
    // A sale recalls the walkers as a demolition does: the hotel is no longer the player's to fill.
    return !live || live->state == cBuilding::kDemolishing || !live->owned;
}

void cTouristController::Update(float dt) {
    // A hotel deleted under the walker must not be entered.
    if (!Hotel()) {
        hotelHandle = 0;
        FireEvent("on_demolish_hotel");
        return;
    }
    cHumanController::Update(dt);
    if (HotelLost())
        FireEvent("on_demolish_hotel");
}

void cTouristController::EnterHotel() {
    if (HotelLost()) {
        FireEvent("on_demolish_hotel");
        return;
    }
    Hotel()->InsertTourist();
    FireEvent("on_reach_target");
}

void cTouristController::RouteToHotel(const sCellRect& target) {
    ClearPath();
    const cGameLevel* level = cGameLevel::GetWalkersLevel();
    if (cCellGrid* grid = Grid(); grid && level)
        grid->FindRoute(level->workPlaces, target, this);
}

// ---- cTourist ----

cTourist::cTourist(const std::string& name, cGameObject* level) : cBuilding(name, level) {
    Instances().push_back(this);
}

cTourist::~cTourist() {
    std::vector<cTourist*>& instances = Instances();
    instances.erase(std::remove(instances.begin(), instances.end(), this), instances.end());
}

const std::vector<cTourist*>& cTourist::GetInstances() {
    return Instances();
}

bool cTourist::Forget(cGameObject* walker) {
    auto found = std::find(walkers.begin(), walkers.end(), walker);
    if (found == walkers.end())
        return false;
    walkers.erase(found);
    return true;
}

void cTourist::OnWalkerArrived(cGameObject* walker) {
    if (Forget(walker))
        walker->DeleteLater();
}

void cTourist::OnWalkerHotelLost(cGameObject* walker) {
    if (!Forget(walker))
        return;
    // The place it held goes back to its hotel, if the hotel is still there.
    if (cHotel* hotel = static_cast<cTouristController*>(walker)->Hotel())
        hotel->reserved = std::max(0, hotel->reserved - 1);
    walker->SetVisible(false);
    walker->DeleteLater();
    if (cGamePanel* panel = cGameLevel::Panel())
        panel->hud.AddTourists(-1);
}

void cTourist::DropWalkers() {
    std::vector<cTouristController*> gone;
    gone.swap(walkers);
    for (cTouristController* walker : gone) {
        if (cHotel* hotel = walker->Hotel())
            hotel->reserved = std::max(0, hotel->reserved - 1);
        walker->SetVisible(false);
        walker->DeleteLater();
    }
}

void cTourist::FillHotels() {
    cGamePanel* panel = cGameLevel::Panel();
    int32_t waiting = Waiting(*panel);
    // A guest's arrival runs the level script, which may load a document that adds hotels: walk the list as
    // it was, and skip a hotel that went meanwhile.
    std::vector<int32_t> hotels;
    for (cHotel* hotel : cHotel::GetInstances(level))
        hotels.push_back(GetObjectHandle(hotel));
    for (auto it = hotels.rbegin(); it != hotels.rend(); ++it) {
        cHotel* hotel = cHotel::FromHandle(*it);
        if (!hotel || !HasRoomFor(hotel))
            continue;
        const int32_t n = std::max(0, std::min(waiting, hotel->FreePlaces()));
        waiting -= n;
        panel->hud.AddTourists(n);
        for (int32_t k = 0; k < n && (hotel = cHotel::FromHandle(*it)); ++k)
            hotel->InsertTourist();
    }
    panel->hud.SetWaitingText(waiting);
    // The tourists the level starts with play no arrival.
    panel->hud.pendingArrivals = 0;
}

int32_t cTourist::SendAway(int32_t waiting) {
    cGamePanel* panel = cGameLevel::Panel();
    while (!walkers.empty() && waiting < 0) {
        cTouristController* walker = walkers.back();
        walkers.pop_back();
        if (cHotel* hotel = walker->Hotel())
            hotel->reserved = std::max(0, hotel->reserved - 1);
        walker->SetVisible(false);
        walker->DeleteLater();
        panel->hud.AddTourists(-1);
        ++waiting;
    }
    if (waiting >= 0)
        return waiting;
    int64_t excess = -int64_t{waiting};
    const std::vector<cHotel*>& hotels = cHotel::GetInstances(level);
    for (auto it = hotels.rbegin(); it != hotels.rend() && excess > 0; ++it) {
        cHotel* hotel = *it;
        const int32_t k = static_cast<int32_t>(std::min<int64_t>(excess, hotel->tourists));
        excess -= k;
        hotel->SetTouristCount(hotel->tourists - k);
        panel->hud.AddTourists(-k);
    }
    // What cannot be taken away (another point's walkers) stays owed, never turned into tourists to send.
    return HoldToInt32(-excess);
}

void cTourist::SendWalker() {
    const std::vector<cHotel*>& hotels = cHotel::GetInstances(level);
    auto found = std::find_if(hotels.begin(), hotels.end(), HasRoomFor);
    // Without a free place nothing is sent and the timer stays run out: the first free place gets a walker
    // at once.
    if (found == hotels.end())
        return;
    cHotel* hotel = *found;
    if (cGamePanel* panel = cGameLevel::Panel())
        panel->hud.AddTourists(1);
    auto* walker = new cTouristController("tourist", hotel, this);
    walkers.push_back(walker);
    walker->RouteToHotel(hotel->footprint);
    walker->SetEventHandler("on_reach_target", MemberDelegate(this, &cTourist::OnWalkerArrived));
    walker->SetEventHandler("on_demolish_hotel", MemberDelegate(this, &cTourist::OnWalkerHotelLost));
    sendTimer = kSendPeriod;
    // A hotel no route reaches would hold the walker and its place for ever: it arrives at once.
    if (walker->path.GetPoints().empty())
        walker->EnterHotel();
}

void cTourist::Update(float dt) {
    cBuilding::Update(dt);
    cGamePanel* panel = cGameLevel::Panel();
    cGameLevel* level = Level();
    if (!panel || !level)
        return;
    if (level->initialTouristsRequest && panel->frozen)
        FillHotels();
    if (cGameLevel::GetStoppingLevel() || panel->frozen)
        return;
    level->initialTouristsRequest = false;
    int32_t waiting = Waiting(*panel);
    if (waiting != lastWaiting) {
        if (waiting < 0)
            waiting = SendAway(waiting);
        panel->hud.SetWaitingText(waiting);
        lastWaiting = waiting;
    }
    sendTimer -= dt;
    if (sendTimer < 0.0f && waiting > 0)
        SendWalker();
}
