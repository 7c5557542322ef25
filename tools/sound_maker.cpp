// Sound maker: synthesises the interface sounds and the menu music loop and encodes them as Ogg Vorbis
// (libvorbisenc) into data/sounds. Mono at 22050 Hz keeps the files small; every random sample comes from a
// fixed-seed generator and the Ogg stream has a fixed serial number, so a run gives the same bytes again.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/content_io.h"
#include "tools/vorbis_encode.h"

namespace {

constexpr int kRate = 22050;
constexpr int kSerial = 0x7A74;
constexpr double kPi = 3.14159265358979323846;

using cSamples = std::vector<float>;

// A fixed-seed noise source.
class cNoise {
public:
    float Next() {
        m_state = m_state * 1664525u + 1013904223u;
        return float(m_state >> 8) / float(1u << 24) * 2.0f - 1.0f;
    }

private:
    uint32_t m_state = 12345;
};

cSamples Silence(double seconds) { return cSamples(size_t(seconds * kRate), 0.0f); }

// Adds a tone: frequency in Hz, start and length in seconds, a soft attack and an exponential decay.
void Tone(cSamples& s, double frequency, double start, double length, float gain, double decay, double harmonic = 0.3) {
    size_t first = size_t(start * kRate), count = size_t(length * kRate);
    for (size_t i = 0; i < count && first + i < s.size(); ++i) {
        double t = double(i) / kRate;
        double attack = std::min(1.0, t / 0.005);
        double release = std::min(1.0, (length - t) / 0.01);
        double envelope = attack * release * std::exp(-t * decay);
        double wave = std::sin(2 * kPi * frequency * t) + harmonic * std::sin(4 * kPi * frequency * t);
        s[first + i] += float(gain * envelope * wave);
    }
}

double Note(int semitonesFromA4) { return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0); }

// Scales the loudest sample to the peak.
void Normalise(cSamples& s, float peak) {
    float loudest = 0;
    for (float v : s)
        loudest = std::max(loudest, std::fabs(v));
    if (loudest > 0)
        for (float& v : s)
            v *= peak / loudest;
}

cSamples Click() {
    cSamples s = Silence(0.07);
    cNoise noise;
    for (size_t i = 0; i < s.size(); ++i) {
        double t = double(i) / kRate;
        s[i] = float(noise.Next() * std::exp(-t * 160) * 0.5 + std::sin(2 * kPi * 1800 * t) * std::exp(-t * 70));
    }
    Normalise(s, 0.7f);
    return s;
}

cSamples KeyTick() {
    cSamples s = Silence(0.04);
    cNoise noise;
    for (size_t i = 0; i < s.size(); ++i) {
        double t = double(i) / kRate;
        s[i] = float(noise.Next() * std::exp(-t * 260) * 0.4 + std::sin(2 * kPi * 2600 * t) * std::exp(-t * 150) * 0.3);
    }
    Normalise(s, 0.5f);
    return s;
}

cSamples Bubble() {
    cSamples s = Silence(0.35);
    Tone(s, Note(12), 0.0, 0.35, 0.6f, 9);
    Tone(s, Note(19), 0.08, 0.27, 0.5f, 10);
    Normalise(s, 0.7f);
    return s;
}

cSamples GoalComplete() {
    cSamples s = Silence(0.7);
    const int notes[] = {3, 7, 10, 15}; // C, E, G, C above A4
    for (int i = 0; i < 4; ++i)
        Tone(s, Note(notes[i]), 0.09 * i, 0.7 - 0.09 * i, 0.45f, 5);
    Normalise(s, 0.75f);
    return s;
}

cSamples WindowOpen() {
    cSamples s = Silence(0.18);
    for (size_t i = 0; i < s.size(); ++i) {
        double t = double(i) / kRate;
        double frequency = 500 + 900 * t / 0.18;
        s[i] = float(std::sin(2 * kPi * frequency * t) * std::sin(kPi * t / 0.18));
    }
    Normalise(s, 0.45f);
    return s;
}

// Eight seconds of a calm island loop: four chords of two seconds (C, A minor, F, G) with bass, a soft
// pad and a plucked tune. Every note ends inside the loop, so it repeats without a seam.
cSamples MenuLoop() {
    const double bar = 2.0;
    cSamples s = Silence(4 * bar);
    const int chords[4][3] = {{-9, -5, -2}, {-12, -9, -5}, {-16, -12, -9}, {-14, -10, -7}};
    const int tune[16] = {3, 7, 10, 7, 3, 0, 3, 7, -4, 0, 3, 0, -2, 2, 5, 2};
    for (int c = 0; c < 4; ++c) {
        double start = c * bar;
        Tone(s, Note(chords[c][0] - 12), start, bar - 0.02, 0.35f, 0.8, 0.5);
        for (int k = 0; k < 3; ++k)
            Tone(s, Note(chords[c][k]), start, bar - 0.02, 0.12f, 0.4, 0.2);
        for (int n = 0; n < 4; ++n)
            Tone(s, Note(tune[c * 4 + n] + 12), start + n * bar / 4, bar / 4 - 0.01, 0.2f, 6, 0.1);
    }
    Normalise(s, 0.6f);
    return s;
}

// A short figure of notes (semitones from A4), each starting `step` after the one before.
cSamples Notes(const std::vector<int>& notes, double step, double length, double decay, float peak) {
    cSamples s = Silence(step * (notes.size() - 1) + length);
    for (size_t i = 0; i < notes.size(); ++i)
        Tone(s, Note(notes[i]), step * i, length, 0.5f, decay);
    Normalise(s, peak);
    return s;
}

// Filtered noise with a falling or rising envelope: knocks, splashes, whooshes.
cSamples Noise(double seconds, double decay, double smoothing, float peak, uint32_t pulses = 0) {
    cSamples s = Silence(seconds);
    cNoise noise;
    float last = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        double t = double(i) / kRate;
        last = float(last + (noise.Next() - last) * smoothing);
        double envelope = std::exp(-t * decay);
        if (pulses)
            envelope *= 0.5 + 0.5 * std::sin(2 * kPi * pulses * t);
        s[i] = float(last * envelope);
    }
    Normalise(s, peak);
    return s;
}

// The level's eight-second loop: brighter chords than the menu's, a walking bass and a marimba-like tune.
cSamples GameLoop() {
    const double bar = 2.0;
    cSamples s = Silence(4 * bar);
    const int chords[4][3] = {{-14, -10, -7}, {-9, -5, -2}, {-16, -12, -9}, {-14, -10, -7}};
    const int tune[16] = {10, 7, 5, 7, 3, 7, 10, 12, 0, 3, 5, 3, 5, 7, 2, 5};
    for (int c = 0; c < 4; ++c) {
        double start = c * bar;
        for (int n = 0; n < 4; ++n)
            Tone(s, Note(chords[c][n % 3] - 24), start + n * bar / 4, bar / 4 - 0.02, 0.3f, 2, 0.5);
        for (int k = 0; k < 3; ++k)
            Tone(s, Note(chords[c][k]), start, bar - 0.02, 0.1f, 0.5, 0.2);
        for (int n = 0; n < 4; ++n)
            Tone(s, Note(tune[c * 4 + n] + 12), start + n * bar / 4, bar / 4 - 0.01, 0.2f, 9, 0.05);
    }
    Normalise(s, 0.6f);
    return s;
}

} // namespace

int main(int argc, char** argv) {
    content::sToolArguments arguments;
    if (!content::ParseArguments(argc, argv, arguments))
        return 2;
    struct sSound {
        const char* name;
        cSamples samples;
        float quality;
    } sounds[] = {{"button_click", Click(), 0.3f},
                  {"type_key", KeyTick(), 0.3f},
                  {"show_bubble", Bubble(), 0.3f},
                  {"goal_complete", GoalComplete(), 0.3f},
                  {"window_open", WindowOpen(), 0.3f},
                  {"track01menu", MenuLoop(), 0.0f},
                  // The level's effects and music.
                  {"place_building", Noise(0.25, 18, 0.2, 0.7f), 0.3f},
                  {"financial_operation", Notes({12, 19, 24}, 0.06, 0.25, 10, 0.6f), 0.3f},
                  // Material and worker deliveries and a rating building's click.
                  {"material_start", Notes({0, 7}, 0.07, 0.2, 10, 0.55f), 0.3f},
                  {"worker_start", Notes({4, 0}, 0.07, 0.2, 10, 0.55f), 0.3f},
                  {"delivery_complete", Notes({0, 4, 7}, 0.08, 0.3, 8, 0.6f), 0.3f},
                  {"rating_click", Notes({9, 16}, 0.05, 0.18, 12, 0.5f), 0.3f},
                  {"level_complete", Notes({3, 7, 10, 15, 19}, 0.1, 0.55, 4, 0.75f), 0.3f},
                  {"process_done", Notes({7, 12}, 0.1, 0.3, 8, 0.6f), 0.3f},
                  {"building_process", Noise(0.6, 2, 0.5, 0.5f, 6), 0.3f},
                  {"demolish_process", Noise(0.6, 3, 0.08, 0.6f, 4), 0.3f},
                  {"upgrade_process", Noise(0.6, 2, 0.3, 0.5f, 8), 0.3f},
                  {"drown_tourist", Notes({5, 3, 0, -4}, 0.12, 0.3, 6, 0.6f), 0.3f},
                  {"breakdown", Noise(0.4, 8, 0.05, 0.7f), 0.3f},
                  {"income_click", Notes({12, 16}, 0.05, 0.15, 14, 0.5f), 0.3f},
                  {"moving_tourist", Notes({0, 4}, 0.08, 0.2, 12, 0.5f), 0.3f},
                  {"save_tourist", Notes({0, 4, 7, 12}, 0.08, 0.3, 8, 0.6f), 0.3f},
                  {"helicopter", Noise(0.8, 0.5, 0.3, 0.5f, 14), 0.3f},
                  {"track02game", GameLoop(), 0.0f},
                  {"turn_complete", Notes({7, 14}, 0.05, 0.2, 10, 0.45f), 0.3f},
                  // A hotel's click.
                  {"hotel_click", Notes({5, 12}, 0.05, 0.18, 12, 0.5f), 0.3f}};
    bool ok = true;
    for (const sSound& sound : sounds) {
        std::string ogg = content::EncodeVorbis(1, kRate, sound.samples, sound.quality, kSerial);
        if (ogg.empty()) {
            std::fprintf(stderr, "encoding %s failed\n", sound.name);
            ok = false;
            continue;
        }
        ok = content::WriteFile(arguments.root, std::string("data/sounds/") + sound.name + ".ogg", ogg) && ok;
    }
    return ok ? 0 : 1;
}
