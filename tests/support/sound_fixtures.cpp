/*
 * Builds sound bytes in memory and moves them to and from disk. Tone makes interleaved samples,
 * which Pcm16 turns into bytes for MakeWav to wrap in a RIFF header, or which EncodeOgg scales to
 * floats and compresses. Header fields follow the spec, so they can contradict the bytes behind
 * them. A folder from MakeTempFolder stays until RemoveFolder is called.
 */
#include "tests/support/sound_fixtures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <ftw.h>
#include <unistd.h>

#include "tools/vorbis_encode.h"

namespace test {

namespace {

// Low byte first whatever the host's order: 0x1234 is appended as 34 12.
void Put16(std::string& out, uint32_t value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

void Put32(std::string& out, uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

} // namespace

std::string MakeWav(const sWavSpec& spec, const std::string& data) {
    uint16_t align = spec.blockAlign >= 0 ? static_cast<uint16_t>(spec.blockAlign)
                                          : static_cast<uint16_t>(spec.channels * spec.bits / 8);
    std::string body = "WAVE";
    body += "fmt ";
    Put32(body, spec.fmtSize);
    std::string fmt;
    Put16(fmt, spec.formatTag);
    Put16(fmt, spec.channels);
    Put32(fmt, spec.rate);
    Put32(fmt, spec.rate * align);
    Put16(fmt, align);
    Put16(fmt, spec.bits);
    // The fields above take 16 bytes: an fmtSize of 18 adds two zeros, 14 cuts off the bits field.
    fmt.resize(spec.fmtSize, '\0');
    body += fmt;
    if (spec.padChunk) {
        body += "LIST";
        Put32(body, spec.padChunk);
        // The size field leaves out the pad byte: a padChunk of 3 is written as 3 but adds 4
        // bytes.
        body += std::string(spec.padChunk + (spec.padChunk & 1), 'x');
    }
    if (spec.withData) {
        body += "data";
        Put32(body, spec.dataSizeField < 0 ? static_cast<uint32_t>(data.size())
                                           : static_cast<uint32_t>(spec.dataSizeField));
        body += data;
    }
    std::string out = "RIFF";
    // Counts from WAVE on, without these first 8 bytes: 36 plus the data for a default spec.
    Put32(out, static_cast<uint32_t>(body.size()));
    return out + body;
}

std::string Pcm16(const std::vector<int16_t>& samples) {
    std::string out;
    out.reserve(samples.size() * 2);
    for (int16_t s : samples)
        Put16(out, static_cast<uint16_t>(s));
    return out;
}

std::vector<int16_t> Tone(int channels, int rate, int frames, double frequency, double amplitude) {
    std::vector<int16_t> out;
    out.reserve(static_cast<size_t>(frames) * channels);
    for (int i = 0; i < frames; ++i) {
        for (int c = 0; c < channels; ++c) {
            double phase = 2.0 * M_PI * frequency * (c + 1) * i / rate;
            out.push_back(static_cast<int16_t>(std::lround(32767.0 * amplitude * std::sin(phase))));
        }
    }
    return out;
}

std::string EncodeOgg(int channels, int rate, const std::vector<int16_t>& samples) {
    std::vector<float> scaled(samples.size());
    for (size_t i = 0; i < samples.size(); ++i)
        scaled[i] = samples[i] / 32768.0f;
    return content::EncodeVorbis(channels, rate, scaled, 0.5f, 1234);
}

std::string MakeTempFolder() {
    char pattern[] = "/tmp/zt_sound_XXXXXX";
    const char* dir = mkdtemp(pattern);
    return dir ? dir : "";
}

void RemoveFolder(const std::string& path) {
    if (path.empty())
        return;
    // FTW_DEPTH visits the contents before their folder, which must be empty to be removed;
    // FTW_PHYS keeps links from being followed.
    nftw(
        path.c_str(), [](const char* p, const struct stat*, int, struct FTW*) { return std::remove(p); }, 16,
        FTW_DEPTH | FTW_PHYS);
}

bool WriteFile(const std::string& path, const std::string& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose comes first so that the file is closed even after a short write, and its result
    // catches a failed flush.
    return std::fclose(file) == 0 && ok;
}

long FileSize(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    return in ? static_cast<long>(in.tellg()) : -1;
}

std::vector<int16_t> ReadPcm16File(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // An odd last byte is dropped: 5 bytes give 2 samples.
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

} // namespace test
