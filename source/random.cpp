#include "source/random.h"

#include <ctime>
#include <mutex>

namespace {

// The state and its lock live in one function-local object so that draws made by other
// start-up code before main see a constructed lock. Unseeded, the generator starts from 1, as
// the C runtime's does.
struct sRandomState {
    std::mutex lock;
    uint32_t state = 1;
};

sRandomState& State() {
    static sRandomState s;
    return s;
}

} // namespace

void RandomSeedWith(uint32_t seed) {
    sRandomState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    s.state = seed;
}

void RandomSeed() {
    RandomSeedWith(static_cast<uint32_t>(std::time(nullptr)));
}

int Random() {
    sRandomState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    s.state = s.state * 214013u + 2531011u;
    return static_cast<int>((s.state >> 16) & 0x7FFFu);
}

int RandomIndex(int n) {
    if (n <= 0)
        return 0;
    return Random() % n;
}

float RandomFloat() {
    return static_cast<float>(Random() / 32767.0);
}

float RandomRange(float min, float max) {
    if (min >= max)
        return min;
    return min + (max - min) * RandomFloat();
}
