/*
 * Lets tests run the audio code without a sound card: nothing is mixed until AdvanceAudio is
 * called, and the mixed samples pile up in a list to be read back. The backend object and the
 * functions in the headless namespace meet in one process-wide state. Start enters the device
 * there, AdvanceAudio pulls frames from it, and Stop takes it out. Events and scripted failures
 * pass through the same state, under a lock of their own.
 */
#include <mutex>

#include "platform/audio_backend.h"
#include "platform/headless_audio.h"

namespace platform {

namespace {

// Lock order: the advance lock, then a device's lock, then the record lock.
struct sHeadlessAudio {
    // Guards the device pointer and is held for the whole of a mix, so Stop waits until a running
    // mix has finished with the device.
    std::mutex advanceMutex;
    AudioDevice* device = nullptr;

    // Guards the fields below. A mix does not hold it, so Note can be called while one runs.
    std::mutex recordMutex;
    std::vector<int16_t> output;
    std::vector<headless::sAudioEvent> events;
    bool failOpen = false;
    int failCreates = 0;
    int failLocks = 0;
};

sHeadlessAudio& AudioState() {
    static sHeadlessAudio state;
    return state;
}

class cHeadlessAudioBackend : public cAudioBackend {
public:
    bool Start(AudioDevice* device, uint32_t&) override {
        sHeadlessAudio& state = AudioState();
        {
            // Released before the advance lock is taken, because AdvanceAudio takes the two in the
            // opposite order.
            std::lock_guard<std::mutex> lock(state.recordMutex);
            if (state.failOpen) {
                state.failOpen = false;
                return false;
            }
        }
        std::lock_guard<std::mutex> lock(state.advanceMutex);
        if (state.device)
            return false; // one output per process, as with a real card opened exclusively
        state.device = device;
        m_started = true;
        return true;
    }

    void Stop() override {
        // A backend whose Start was refused must not clear the device that another one entered.
        if (!m_started)
            return;
        sHeadlessAudio& state = AudioState();
        std::lock_guard<std::mutex> lock(state.advanceMutex);
        state.device = nullptr;
        m_started = false;
    }

    void Note(const headless::sAudioEvent& event) override {
        sHeadlessAudio& state = AudioState();
        std::lock_guard<std::mutex> lock(state.recordMutex);
        state.events.push_back(event);
    }

    bool RefuseBuffer() override { return Take(&sHeadlessAudio::failCreates); }
    bool RefuseLock() override { return Take(&sHeadlessAudio::failLocks); }

private:
    // Uses up one scripted failure: with a count of 2, two calls are refused and the third goes
    // through.
    static bool Take(int sHeadlessAudio::*counter) {
        sHeadlessAudio& state = AudioState();
        std::lock_guard<std::mutex> lock(state.recordMutex);
        if (state.*counter <= 0)
            return false;
        --(state.*counter);
        return true;
    }

    bool m_started = false;
};

} // namespace

cAudioBackend* CreateHeadlessAudioBackend() {
    return new cHeadlessAudioBackend();
}

namespace headless {

bool AdvanceAudio(uint32_t frames) {
    sHeadlessAudio& state = AudioState();
    std::lock_guard<std::mutex> lock(state.advanceMutex);
    if (!state.device)
        return false;
    // Two samples for each frame, so 100 frames make 200 values.
    std::vector<int16_t> mixed(static_cast<size_t>(frames) * 2);
    state.device->Mix(mixed.data(), frames);
    // Taken only after Mix returns, since Note locks this same non-recursive mutex.
    std::lock_guard<std::mutex> record(state.recordMutex);
    state.output.insert(state.output.end(), mixed.begin(), mixed.end());
    return true;
}

bool AdvanceAudioMs(uint32_t milliseconds) {
    // Multiplied in 64 bits so that long spans do not overflow. The division rounds down: were the
    // rate 44100, 1 ms would give 44 frames, and ten such calls 440 where one call for 10 ms gives
    // 441.
    return AdvanceAudio(static_cast<uint32_t>(static_cast<uint64_t>(milliseconds) * kAudioOutputRate / 1000));
}

bool IsAudioOpen() {
    sHeadlessAudio& state = AudioState();
    std::lock_guard<std::mutex> lock(state.advanceMutex);
    return state.device != nullptr;
}

std::vector<int16_t> GetAudioOutput() {
    sHeadlessAudio& state = AudioState();
    std::lock_guard<std::mutex> lock(state.recordMutex);
    return state.output;
}

void ClearAudioOutput() {
    sHeadlessAudio& state = AudioState();
    std::lock_guard<std::mutex> lock(state.recordMutex);
    state.output.clear();
}

std::vector<sAudioEvent> GetAudioEvents() {
    sHeadlessAudio& state = AudioState();
    std::lock_guard<std::mutex> lock(state.recordMutex);
    return state.events;
}

void ClearAudioEvents() {
    sHeadlessAudio& state = AudioState();
    std::lock_guard<std::mutex> lock(state.recordMutex);
    state.events.clear();
}

void FailNextAudioOpen() {
    sHeadlessAudio& state = AudioState();
    std::lock_guard<std::mutex> lock(state.recordMutex);
    state.failOpen = true;
}

void FailBufferCreates(int count) {
    sHeadlessAudio& state = AudioState();
    std::lock_guard<std::mutex> lock(state.recordMutex);
    state.failCreates = count;
}

void FailBufferLocks(int count) {
    sHeadlessAudio& state = AudioState();
    std::lock_guard<std::mutex> lock(state.recordMutex);
    state.failLocks = count;
}

// The device stays entered, so a running output can be advanced further after this.
void ResetAudio() {
    sHeadlessAudio& state = AudioState();
    std::lock_guard<std::mutex> lock(state.recordMutex);
    state.output.clear();
    state.events.clear();
    state.failOpen = false;
    state.failCreates = 0;
    state.failLocks = 0;
}

} // namespace headless

} // namespace platform
