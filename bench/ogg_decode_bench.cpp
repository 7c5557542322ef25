// Decoding ten seconds of 44.1 kHz stereo Ogg Vorbis in refill-sized reads: the engine's decoder over its
// own stream callbacks and a memory stream, against vorbisfile reading the same bytes from memory
// directly. Prints the time ratio after both have run.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include "bench/ratio_reporter.h"
#include "source/dsound/ogg_decoder.h"
#include "sources/win32/memory_stream.h"
#include "tests/support/sound_fixtures.h"

namespace {

// One refill of the sound thread: 200 ms of the pool format.
constexpr uint32_t kReadBytes = 35280;

// Encoded on the first call and kept, so both benchmarks decode identical bytes and the encoding
// falls outside their timed loops. 441000 frames at 44100 Hz make the ten seconds.
const std::string& OggBytes() {
    static const std::string bytes = test::EncodeOgg(2, 44100, test::Tone(2, 44100, 441000, 440, 0.5));
    return bytes;
}

void BM_EngineDecoder(benchmark::State& state) {
    const std::string& bytes = OggBytes();
    cMemoryStream* stream = new cMemoryStream();
    stream->Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    stream->Seek(0, kStreamBegin);
    cSoundDecoder* decoder = ProbeOgg(stream);
    // When probing fails the stream still belongs to this function and is deleted here; on success
    // only the decoder is deleted at the end.
    if (!decoder) {
        delete stream;
        state.SkipWithError("engine decoder refused the stream");
        return;
    }
    std::string out(kReadBytes, '\0');
    uint64_t total = 0;
    for (auto _ : state) {
        // A fresh position and a rewind make each iteration decode the whole stream; the inner
        // loop ends once Read marks the position finished.
        sDecodeState position;
        decoder->Rewind(position);
        while (!position.finished)
            total += decoder->Read(position, out.data(), kReadBytes);
    }
    benchmark::DoNotOptimize(total);
    state.SetBytesProcessed(static_cast<int64_t>(total));
    delete decoder;
}

// Borrows the bytes, so the string must outlive it. The callbacks keep position between 0 and the
// size, so the subtraction in MemoryRead cannot wrap.
struct sMemory {
    const std::string* bytes;
    size_t position = 0;
};

// Returns bytes rather than items, which agree because vorbisfile reads with an item size of 1.
// With 4 bytes left a request for 8 copies 4, and the next returns 0, the end of the data.
size_t MemoryRead(void* buffer, size_t size, size_t count, void* source) {
    sMemory* memory = static_cast<sMemory*>(source);
    size_t n = std::min(size * count, memory->bytes->size() - memory->position);
    std::memcpy(buffer, memory->bytes->data() + memory->position, n);
    memory->position += n;
    return n;
}

int MemorySeek(void* source, ogg_int64_t offset, int whence) {
    sMemory* memory = static_cast<sMemory*>(source);
    int64_t base = whence == SEEK_SET   ? 0
                   : whence == SEEK_CUR ? int64_t(memory->position)
                                        : int64_t(memory->bytes->size());
    int64_t target = base + offset;
    // Seeking exactly to the end is allowed, as vorbisfile does so to learn the length. A refused
    // seek leaves the position unchanged.
    if (target < 0 || target > int64_t(memory->bytes->size()))
        return -1;
    memory->position = static_cast<size_t>(target);
    return 0;
}

long MemoryTell(void* source) {
    return static_cast<long>(static_cast<sMemory*>(source)->position);
}

void BM_VorbisfileDirect(benchmark::State& state) {
    sMemory memory{&OggBytes()};
    OggVorbis_File file;
    // The close callback is null because the memory is only borrowed.
    if (ov_open_callbacks(&memory, &file, nullptr, 0,
                          ov_callbacks{MemoryRead, MemorySeek, nullptr, MemoryTell}) != 0) {
        state.SkipWithError("vorbisfile refused the stream");
        return;
    }
    std::string out(kReadBytes, '\0');
    uint64_t total = 0;
    for (auto _ : state) {
        ov_pcm_seek(&file, 0);
        for (;;) {
            // Reads of the same size as the engine's, each to the end of its request.
            uint32_t got = 0;
            // Declared outside the filling loop so that the check after it can tell a full buffer
            // from the end (0) or an error (negative).
            long n = 0;
            // ov_read may return far less than asked, so it is repeated until the request is full.
            // Bytes from a short last round are still counted.
            while (got < kReadBytes) {
                int section = 0;
                n = ov_read(&file, out.data() + got, int(kReadBytes - got), 0, 2, 1, &section);
                if (n <= 0)
                    break;
                got += uint32_t(n);
            }
            total += got;
            if (n <= 0)
                break;
        }
    }
    benchmark::DoNotOptimize(total);
    state.SetBytesProcessed(static_cast<int64_t>(total));
    ov_clear(&file);
}

BENCHMARK(BM_EngineDecoder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VorbisfileDirect)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    cRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Needs both results, so it comes after the run.
    reporter.PrintRatio("BM_EngineDecoder", "BM_VorbisfileDirect",
                        "engine decoder / vorbisfile direct time ratio");
    benchmark::Shutdown();
    return 0;
}
