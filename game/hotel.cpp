#include "game/hotel.h"

#include <algorithm>

namespace {

std::vector<cHotel*>& Instances() {
    static std::vector<cHotel*> instances;
    return instances;
}

} // namespace

cHotel::cHotel(const std::string& name, cGameObject* parent) : cGameObject(name, parent) {
    Instances().push_back(this);
}

cHotel::~cHotel() {
    std::vector<cHotel*>& instances = Instances();
    instances.erase(std::remove(instances.begin(), instances.end(), this), instances.end());
}

const std::vector<cHotel*>& cHotel::GetInstances() {
    return Instances();
}
