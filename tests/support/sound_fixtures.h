#pragma once
// Sound files made in code: RIFF WAVE bytes with any header values, and Ogg Vorbis encoded with
// libvorbisenc.

#include <cstdint>
#include <string>
#include <vector>

namespace test {

struct sWavSpec {
    uint16_t formatTag = 1;
    uint16_t channels = 2;
    uint32_t rate = 44100;
    uint16_t bits = 16;
    // -1: channels x bits / 8.
    int32_t blockAlign = -1;
    uint32_t fmtSize = 16;
    // The "data" chunk's size field; -1: the size of the data.
    int64_t dataSizeField = -1;
    bool withData = true;
    // A "LIST" chunk of this many bytes (and the pad byte after an odd size) between "fmt " and "data"
    // (0: none).
    uint32_t padChunk = 0;
};

std::string MakeWav(const sWavSpec& spec, const std::string& data);
// Interleaved 16-bit samples as little-endian bytes.
std::string Pcm16(const std::vector<int16_t>& samples);

// frames x channels samples of a sine of the given frequency and amplitude (0..1), the second channel
// at twice the frequency.
std::vector<int16_t> Tone(int channels, int rate, int frames, double frequency, double amplitude);

// Ogg Vorbis of the given interleaved samples (quality 0.5).
std::string EncodeOgg(int channels, int rate, const std::vector<int16_t>& samples);

// A fresh folder under /tmp, and its removal with everything in it.
std::string MakeTempFolder();
void RemoveFolder(const std::string& path);
bool WriteFile(const std::string& path, const std::string& bytes);
// The size of a file; -1 when it cannot be opened.
long FileSize(const std::string& path);
// A file of interleaved 16-bit little-endian samples, as SDL's disk audio driver writes them; empty when it
// cannot be read.
std::vector<int16_t> ReadPcm16File(const std::string& path);

} // namespace test
