/*
 * Mixes PCM ring buffers into one 16-bit stereo stream. The backend's output pulls frames through
 * Mix, which has each buffer add its share to a 32-bit accumulator and then clamps the sums. One
 * device mutex guards the cursors, volumes, held ranges and the buffer list, so engine calls and
 * mixing take turns. Lock returns with that mutex released and leaves a held range behind, which
 * the mixer hears as silence until Unlock. The device owns its buffers: a buffer pointer ends with
 * DestroyBuffer or with the device.
 */
#include "platform/audio.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/audio_backend.h"
#include "platform/platform.h"

namespace platform {

using headless::eAudioEvent;
using headless::sAudioEvent;

bool IsPlayableFormat(const sAudioFormat& format) {
    if (format.formatTag != 1)
        return false;
    if (format.channels != 1 && format.channels != 2)
        return false;
    if (format.bitsPerSample != 8 && format.bitsPerSample != 16)
        return false;
    // A rate of 0 would give a step of 0, and the play cursor would never move.
    if (format.samplesPerSec == 0 || format.samplesPerSec > kAudioMaxRate)
        return false;
    // 16-bit stereo gives 2 x 16 / 8 = 4. The checks above keep the product at 1 or more, so later
    // divisions by blockAlign never meet zero.
    return format.blockAlign == format.channels * format.bitsPerSample / 8;
}

namespace {

// 10^(v / 2000) as a 16.16 factor; the bottom of the range is silence.
int32_t GainOf(int32_t hundredthsOfDecibel) {
    // The formula alone would not reach silence: -10000 gives 65536 x 10^-5 = 0.66, which rounds
    // to a gain of 1.
    if (hundredthsOfDecibel <= kAudioVolumeMin)
        return 0;
    return static_cast<int32_t>(std::lround(65536.0 * std::pow(10.0, hundredthsOfDecibel / 2000.0)));
}

} // namespace

namespace {

// From this size on, a buffer's samples are pages of their own.
constexpr size_t kMappedSamples = 64 * 1024;

// Returns null on failure. Both calloc and anonymous mmap hand out zeroed memory, so nothing needs
// clearing here.
uint8_t* AllocateSilence(size_t bytes) {
    if (bytes < kMappedSamples)
        return static_cast<uint8_t*>(std::calloc(bytes, 1));
    void* pages = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return pages == MAP_FAILED ? nullptr : static_cast<uint8_t*>(pages);
}

} // namespace

// The size must be the one passed to AllocateSilence: it picks the matching release call, and
// munmap needs the length.
void AudioBuffer::sFree::operator()(uint8_t* samples) const {
    if (bytes >= kMappedSamples)
        munmap(samples, bytes);
    else
        std::free(samples);
}

// The initialisers lean on the member order in the class: m_data comes before m_size, and m_size
// before m_frames. A failed allocation shows as size 0, which CreateBuffer checks. m_step is
// source frames per output frame in 32.32 fixed point, so 22050 Hz gives 2^31, half a frame.
AudioBuffer::AudioBuffer(AudioDevice* device, int id, const sAudioFormat& format, uint32_t bytes)
    : m_device(device), m_id(id), m_format(format), m_data(AllocateSilence(bytes), sFree{bytes}),
      m_size(m_data ? bytes : 0), m_frames(m_size / format.blockAlign),
      m_step((static_cast<uint64_t>(format.samplesPerSec) << 32) / kAudioOutputRate) {
    // Silence of unsigned 8-bit samples is their middle.
    if (m_data && format.bitsPerSample == 8)
        std::memset(m_data.get(), 0x80, m_size);
}

bool AudioBuffer::IsUnwritten() {
    std::lock_guard<std::mutex> lock(m_device->m_mutex);
    return !m_written;
}

// The cursor stays where it is, so Play after Stop resumes; a one-shot that ran out was already
// rewound by MixInto.
bool AudioBuffer::Play(bool looping) {
    std::lock_guard<std::mutex> lock(m_device->m_mutex);
    m_playing = true;
    m_looping = looping;
    m_device->m_backend->Note(sAudioEvent{eAudioEvent::Play, m_id, looping ? 1 : 0});
    return true;
}

bool AudioBuffer::Stop() {
    std::lock_guard<std::mutex> lock(m_device->m_mutex);
    m_playing = false;
    m_device->m_backend->Note(sAudioEvent{eAudioEvent::Stop, m_id, 0});
    return true;
}

bool AudioBuffer::SetPlayPosition(uint32_t bytes) {
    std::lock_guard<std::mutex> lock(m_device->m_mutex);
    if (bytes >= GetSize() && bytes != 0)
        return false;
    // Rounds down to a whole frame: byte 4003 with 4-byte frames becomes frame 1000, and the event
    // below records 4000.
    m_frame = bytes / m_format.blockAlign;
    m_fraction = 0;
    m_device->m_backend->Note(sAudioEvent{eAudioEvent::Position, m_id, m_frame * m_format.blockAlign});
    return true;
}

bool AudioBuffer::GetPlayPosition(uint32_t& play, uint32_t& write) {
    std::lock_guard<std::mutex> lock(m_device->m_mutex);
    play = m_frame * m_format.blockAlign;
    // One output period in source frames: 1024 output frames at 22050 Hz are 512. The extra frame
    // below covers the fraction dropped by the shift, and the cap at m_frames - 1 keeps a short
    // ring from lapping its own play cursor.
    uint64_t lead = static_cast<uint64_t>(m_device->m_periodFrames) * m_step >> 32;
    uint32_t ahead = static_cast<uint32_t>(std::min<uint64_t>(lead + 1, m_frames - 1));
    write = ((m_frame + ahead) % m_frames) * m_format.blockAlign;
    return true;
}

bool AudioBuffer::Lock(uint32_t offset, uint32_t bytes, sAudioLock& out) {
    // Cleared before any check, so a refused call leaves no stale pointers in the caller's hands.
    out = sAudioLock();
    std::lock_guard<std::mutex> lock(m_device->m_mutex);
    uint32_t size = GetSize();
    if (bytes == 0 || bytes > size || offset >= size)
        return false;
    if (m_device->m_backend->RefuseLock())
        return false;
    m_written = true;
    // There is one held range per buffer, so a second Lock before Unlock replaces the first.
    m_heldOffset = offset;
    m_heldBytes = bytes;
    out.part1 = m_data.get() + offset;
    // In a ring of 4096 bytes, 200 bytes from offset 4000 split into 96 up to the end and 104 from
    // the start.
    out.size1 = std::min(bytes, size - offset);
    if (out.size1 < bytes) {
        out.part2 = m_data.get();
        out.size2 = bytes - out.size1;
    }
    return true;
}

bool AudioBuffer::Unlock(const sAudioLock& range) {
    // Taking the lock orders the written bytes before the mixer's next reads.
    std::lock_guard<std::mutex> lock(m_device->m_mutex);
    // Cleared before the checks, so the hold ends even when the range is rejected and false is
    // returned.
    m_heldBytes = 0;
    const uint8_t* begin = m_data.get();
    const uint8_t* end = begin + m_size;
    if (range.part1 && (range.part1 < begin || range.part1 + range.size1 > end))
        return false;
    if (range.part2 && range.part2 != begin)
        return false;
    return true;
}

bool AudioBuffer::SetVolume(int32_t hundredthsOfDecibel) {
    if (hundredthsOfDecibel < kAudioVolumeMin || hundredthsOfDecibel > kAudioVolumeMax)
        return false;
    std::lock_guard<std::mutex> lock(m_device->m_mutex);
    // The caller's value is kept beside the gain because rounding makes the gain impossible to
    // turn back exactly.
    m_volume = hundredthsOfDecibel;
    m_gain = GainOf(hundredthsOfDecibel);
    m_device->m_backend->Note(sAudioEvent{eAudioEvent::Volume, m_id, hundredthsOfDecibel});
    return true;
}

int32_t AudioBuffer::GetVolume() {
    std::lock_guard<std::mutex> lock(m_device->m_mutex);
    return m_volume;
}

uint32_t AudioBuffer::GetStatus() {
    std::lock_guard<std::mutex> lock(m_device->m_mutex);
    uint32_t status = 0;
    if (m_playing)
        status |= kAudioStatusPlaying | (m_looping ? kAudioStatusLooping : 0);
    return status;
}

// Needs the device lock. Two tests are required because a range may begin in the middle of a
// frame. With 16 bytes, 4-byte frames and a hold of 4 bytes from 14, frame 0 lies 2 bytes into the
// range, while frame 3 starts before it but contains its start, 2 bytes in.
bool AudioBuffer::IsHeld(uint32_t frame) const {
    if (m_heldBytes == 0)
        return false;
    const uint32_t at = frame * m_format.blockAlign;
    // Distances around the ring: the frame's start from the range's, and the range's start from the frame's.
    const uint32_t intoRange = at >= m_heldOffset ? at - m_heldOffset : at + m_size - m_heldOffset;
    const uint32_t intoFrame = m_heldOffset >= at ? m_heldOffset - at : m_heldOffset + m_size - at;
    return intoRange < m_heldBytes || intoFrame < m_format.blockAlign;
}

int16_t AudioBuffer::SampleAt(uint32_t frame, uint32_t channel) const {
    if (IsHeld(frame))
        return 0;
    const uint8_t* p = m_data.get() + static_cast<size_t>(frame) * m_format.blockAlign;
    // Unsigned 8-bit samples centre on 128: 128 becomes 0, 255 becomes 32512 and 0 becomes -32768.
    if (m_format.bitsPerSample == 8)
        return static_cast<int16_t>((static_cast<int32_t>(p[channel]) - 128) * 256);
    p += channel * 2;
    // Built byte by byte, low byte first, so neither alignment nor the host's byte order matters.
    return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
}

void AudioBuffer::MixInto(int32_t* accumulator, uint32_t frames) {
    const uint32_t lastChannel = m_format.channels - 1u;
    for (uint32_t i = 0; i < frames && m_playing; ++i) {
        uint32_t next = m_frame + 1;
        // At the end a loop blends towards its first frame; a one-shot blends its last frame with
        // itself.
        if (next >= m_frames)
            next = m_looping ? 0 : m_frame;
        for (uint32_t c = 0; c < 2; ++c) {
            // A mono buffer feeds channel 0 to both outputs.
            uint32_t source = std::min(c, lastChannel);
            int32_t a = SampleAt(m_frame, source);
            int32_t s = a;
            if (m_fraction) {
                int32_t b = SampleAt(next, source);
                // Linear interpolation: from 100 to 200 at fraction 2^31 gives 150. The product
                // can exceed 32 bits, hence the 64-bit step.
                s = a + static_cast<int32_t>((static_cast<int64_t>(b - a) * m_fraction) >> 32);
            }
            accumulator[2 * i + c] += static_cast<int32_t>((static_cast<int64_t>(s) * m_gain) >> 16);
        }
        // The high half of the sum is whole frames to advance, the low half the fraction carried
        // to the next output frame.
        uint64_t position = static_cast<uint64_t>(m_fraction) + m_step;
        uint64_t frame = m_frame + (position >> 32);
        m_fraction = static_cast<uint32_t>(position);
        if (frame >= m_frames) {
            if (m_looping) {
                // A modulo rather than one subtraction, since at high rates a single step can pass
                // the end of a very short ring more than once.
                frame %= m_frames;
            } else {
                frame = 0;
                m_fraction = 0;
                m_playing = false;
            }
        }
        m_frame = static_cast<uint32_t>(frame);
    }
}

AudioDevice::AudioDevice(cAudioBackend* backend) : m_backend(backend) {}

AudioDevice::~AudioDevice() {
    // Must come first and without the mutex: Mix takes that mutex, and Stop returns once no Mix
    // runs or follows. After that the buffers and the backend can go.
    m_backend->Stop();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto& buffer : m_buffers)
            m_backend->Note(sAudioEvent{eAudioEvent::Destroy, buffer->m_id, 0});
        m_buffers.clear();
    }
    delete m_backend;
}

namespace {

// Below zero no choice has been made and IsHeadless decides; otherwise it holds an eBackend value.
std::atomic<int> g_audioBackend{-1};

} // namespace

void SetAudioBackendForTests(eBackend backend) {
    g_audioBackend = static_cast<int>(backend);
}

void ResetAudioBackendForTests() {
    g_audioBackend = -1;
}

std::unique_ptr<AudioDevice> AudioDevice::Open() {
    int chosen = g_audioBackend.load();
    bool headless = chosen < 0 ? IsHeadless() : chosen == static_cast<int>(eBackend::Headless);
    cAudioBackend* backend = headless ? CreateHeadlessAudioBackend() : CreateSdlAudioBackend();
    std::unique_ptr<AudioDevice> device(new AudioDevice(backend));
    // A local copy, because Start may change it while the output is already calling Mix; the
    // member is set under the mutex afterwards.
    uint32_t period = device->m_periodFrames;
    // On failure the device is destroyed on return, so the backend's Stop also runs after a Start
    // that failed.
    if (!backend->Start(device.get(), period))
        return nullptr;
    std::lock_guard<std::mutex> lock(device->m_mutex);
    device->m_periodFrames = std::max<uint32_t>(1, period);
    return device;
}

AudioBuffer* AudioDevice::CreateBuffer(const sAudioFormat& format, uint32_t bytes) {
    if (!IsPlayableFormat(format) || bytes < format.blockAlign || bytes > kAudioMaxBufferBytes)
        return nullptr;
    // Whole frames keep the ring's wrap on a frame boundary: 1001 bytes of 4-byte frames become
    // 1000. The check above leaves at least one frame, which the modulo by m_frames relies on.
    bytes -= bytes % format.blockAlign;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_backend->RefuseBuffer())
        return nullptr;
    AudioBuffer* buffer = new AudioBuffer(this, m_nextId++, format, bytes);
    if (buffer->GetSize() == 0) {
        delete buffer; // no memory for its samples
        return nullptr;
    }
    m_buffers.emplace_back(buffer);
    m_backend->Note(sAudioEvent{eAudioEvent::Create, buffer->m_id, bytes});
    return buffer;
}

// Under the mutex, so the mixer cannot be reading the samples as they are freed. A pointer not in
// the list is ignored.
void AudioDevice::DestroyBuffer(AudioBuffer* buffer) {
    if (!buffer)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto it = m_buffers.begin(); it != m_buffers.end(); ++it) {
        if (it->get() == buffer) {
            m_backend->Note(sAudioEvent{eAudioEvent::Destroy, buffer->m_id, 0});
            m_buffers.erase(it);
            return;
        }
    }
}

void AudioDevice::Mix(int16_t* output, uint32_t frames) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Starts from zero on each call, two slots per frame, left and right interleaved.
    m_accumulator.assign(static_cast<size_t>(frames) * 2, 0);
    for (auto& buffer : m_buffers)
        buffer->MixInto(m_accumulator.data(), frames);
    // Clamped after summing, not per buffer: two samples of 30000 make 60000 and come out as 32767
    // instead of wrapping negative.
    for (size_t i = 0; i < m_accumulator.size(); ++i)
        output[i] = static_cast<int16_t>(std::clamp<int32_t>(m_accumulator[i], -32768, 32767));
}

} // namespace platform
