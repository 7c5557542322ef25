#pragma once
// Scripting the headless sound device: it has no sound card and no clock of its own. A test advances
// its output by a number of frames, which moves every play cursor and appends the mixed PCM to a record;
// every buffer operation is recorded too, and failures can be injected.

#include <cstdint>
#include <vector>

namespace platform::headless {

enum class eAudioEvent { Create, Destroy, Play, Stop, Position, Volume };

struct sAudioEvent {
    eAudioEvent kind;
    int buffer;    // the buffer's id
    int64_t value; // Create: size in bytes; Play: looping; Position: bytes; Volume: hundredths of a decibel
};

// Mixes the next frames of the open device into the output record; false when no device is open.
bool AdvanceAudio(uint32_t frames);
// The same for a span of time at the output rate (44.1 frames per millisecond).
bool AdvanceAudioMs(uint32_t milliseconds);
bool IsAudioOpen();

// Interleaved 16-bit stereo mixed since the last clear.
std::vector<int16_t> GetAudioOutput();
void ClearAudioOutput();
std::vector<sAudioEvent> GetAudioEvents();
void ClearAudioEvents();

// The next device open fails (no sound device).
void FailNextAudioOpen();
// The next count buffer creations, or buffer locks, fail.
void FailBufferCreates(int count);
void FailBufferLocks(int count);

// Forgets records and failures.
void ResetAudio();

} // namespace platform::headless
