// labels: threads
// Ogg Vorbis through the engine's stream callbacks, checked against vorbisfile reading the same bytes
// from memory directly, and against the tone that was encoded.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <thread>

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include "source/dsound/ogg_decoder.h"
#include "source/dsound/wave_decoder.h"
#include "sources/win32/memory_stream.h"
#include "tests/support/sound_fixtures.h"

namespace {

cMemoryStream* StreamOf(const std::string& bytes) {
    cMemoryStream* stream = new cMemoryStream();
    stream->Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    stream->Seek(0, kStreamBegin);
    return stream;
}

std::unique_ptr<cSoundDecoder> Probe(const std::string& bytes, std::string* log = nullptr) {
    cMemoryStream* stream = StreamOf(bytes);
    testing::internal::CaptureStderr();
    cSoundDecoder* decoder = ProbeOgg(stream);
    std::string err = testing::internal::GetCapturedStderr();
    if (log)
        *log = err;
    if (!decoder)
        delete stream;
    return std::unique_ptr<cSoundDecoder>(decoder);
}

// vorbisfile over plain memory, without the engine: the reference decoding.
std::vector<int16_t> DecodeDirectly(const std::string& bytes) {
    std::vector<int16_t> out;
    OggVorbis_File file;
    if (ov_open_callbacks(nullptr, &file, bytes.data(), static_cast<long>(bytes.size()),
                          ov_callbacks{nullptr, nullptr, nullptr, nullptr}) != 0)
        return out;
    char buffer[8192];
    int section = 0;
    long n;
    while ((n = ov_read(&file, buffer, sizeof buffer, 0, 2, 1, &section)) > 0) {
        size_t old = out.size();
        out.resize(old + n / 2);
        std::memcpy(out.data() + old, buffer, n);
    }
    ov_clear(&file);
    return out;
}

// Changes the pages of an Ogg file in place, then sets each page's checksum again.
void EditPages(std::string& bytes, const std::function<void(std::string& bytes, size_t page)>& edit) {
    for (size_t at = 0; at + 27 <= bytes.size() && bytes.compare(at, 4, "OggS") == 0;) {
        size_t segments = static_cast<unsigned char>(bytes[at + 26]);
        size_t body = 0;
        for (size_t i = 0; i < segments; ++i)
            body += static_cast<unsigned char>(bytes[at + 27 + i]);
        edit(bytes, at);
        ogg_page page;
        page.header = reinterpret_cast<unsigned char*>(&bytes[at]);
        page.header_len = static_cast<long>(27 + segments);
        page.body = page.header + page.header_len;
        page.body_len = static_cast<long>(body);
        ogg_page_checksum_set(&page);
        at += 27 + segments + body;
    }
}

// The first codebook of the setup header with every entry one bit long: more entries than a code of
// that length has room for, so the decoder cannot be set up.
std::string WithOvercrowdedCodebook(std::string bytes) {
    size_t setup = bytes.find("\x05vorbis");
    EXPECT_NE(setup, std::string::npos);
    // After the packet type, "vorbis" and the count of books: the first book's sync, its dimensions
    // and entries, then the ordered and sparse flags and a 5-bit length less one for every entry.
    EXPECT_EQ(bytes.compare(setup + 8, 3, "BCV"), 0);
    size_t entries = static_cast<unsigned char>(bytes[setup + 13]) |
                     static_cast<unsigned char>(bytes[setup + 14]) << 8 |
                     static_cast<unsigned char>(bytes[setup + 15]) << 16;
    EXPECT_GT(entries, 2u);
    for (size_t bit = (setup + 16) * 8; bit < (setup + 16) * 8 + 2 + 5 * entries; ++bit)
        bytes[bit / 8] = static_cast<char>(bytes[bit / 8] & ~(1 << (bit % 8)));
    EditPages(bytes, [](std::string&, size_t) {});
    return bytes;
}

// The file as a logical stream of another serial number, to follow another in a chain.
std::string WithSerial(std::string bytes, uint32_t serial) {
    EditPages(bytes, [serial](std::string& b, size_t page) {
        for (int i = 0; i < 4; ++i)
            b[page + 14 + i] = static_cast<char>(serial >> (8 * i));
    });
    return bytes;
}

std::vector<int16_t> ReadAll(cSoundDecoder& decoder, sDecodeState& state, uint32_t bytes) {
    std::vector<int16_t> out(bytes / 2);
    uint32_t got = decoder.Read(state, out.data(), bytes);
    out.resize(got / 2);
    return out;
}

struct sOggCase {
    int channels;
    int rate;
};

class OggDecoderShapes : public ::testing::TestWithParam<sOggCase> {};

TEST_P(OggDecoderShapes, DecodesTheEncodedToneToItsExactLength) {
    const sOggCase c = GetParam();
    const int frames = c.rate / 2 + 123;
    std::vector<int16_t> tone = test::Tone(c.channels, c.rate, frames, 440, 0.5);
    std::string ogg = test::EncodeOgg(c.channels, c.rate, tone);
    auto decoder = Probe(ogg);
    ASSERT_TRUE(decoder);
    const platform::sAudioFormat* format = decoder->GetFormat();
    EXPECT_EQ(format->formatTag, 1);
    EXPECT_EQ(format->channels, c.channels);
    EXPECT_EQ(format->samplesPerSec, static_cast<uint32_t>(c.rate));
    EXPECT_EQ(format->bitsPerSample, 16);
    EXPECT_EQ(format->blockAlign, 2 * c.channels);
    EXPECT_EQ(format->avgBytesPerSec, static_cast<uint32_t>(2 * c.channels * c.rate));
    EXPECT_EQ(decoder->GetSize(), static_cast<uint32_t>(frames * 2 * c.channels));
    EXPECT_NEAR(decoder->GetLength(), double(frames) / c.rate, 1e-4);

    sDecodeState state;
    decoder->Rewind(state);
    std::vector<int16_t> pcm = ReadAll(*decoder, state, decoder->GetSize() + 1000);
    EXPECT_TRUE(state.finished);
    EXPECT_TRUE(pcm == DecodeDirectly(ogg));
    ASSERT_EQ(pcm.size(), tone.size());
    // Lossy, but close to the tone away from the edges.
    double error = 0;
    for (size_t i = 1000; i < tone.size() - 1000; ++i)
        error = std::max(error, std::abs(double(pcm[i]) - tone[i]));
    EXPECT_LT(error, 1500.0);
    // The next read of a finished state delivers nothing.
    EXPECT_TRUE(ReadAll(*decoder, state, 400).empty());
}

INSTANTIATE_TEST_SUITE_P(Shapes, OggDecoderShapes,
                         ::testing::Values(sOggCase{1, 22050}, sOggCase{2, 22050}, sOggCase{1, 44100},
                                           sOggCase{2, 44100}));

class OggDecoderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        tone = new std::vector<int16_t>(test::Tone(2, 44100, 20000, 330, 0.4));
        ogg = new std::string(test::EncodeOgg(2, 44100, *tone));
    }
    static void TearDownTestSuite() {
        delete tone;
        delete ogg;
    }
    static std::vector<int16_t>* tone;
    static std::string* ogg;
};
std::vector<int16_t>* OggDecoderTest::tone = nullptr;
std::string* OggDecoderTest::ogg = nullptr;

TEST_F(OggDecoderTest, ReadPastTheEndReturnsLessAndFinishes) {
    auto decoder = Probe(*ogg);
    ASSERT_TRUE(decoder);
    sDecodeState state;
    decoder->Rewind(state);
    EXPECT_EQ(ReadAll(*decoder, state, 60000).size(), 30000u);
    EXPECT_FALSE(state.finished);
    std::vector<int16_t> rest = ReadAll(*decoder, state, 60000);
    EXPECT_EQ(rest.size(), 10000u);
    EXPECT_TRUE(state.finished);
    EXPECT_EQ(ReadAll(*decoder, state, 60000).size(), 0u);
}

TEST_F(OggDecoderTest, LoopingReadStartsOverAtTheEnd) {
    auto decoder = Probe(*ogg);
    ASSERT_TRUE(decoder);
    std::vector<int16_t> reference = DecodeDirectly(*ogg);
    sDecodeState state;
    state.loop = true;
    decoder->Rewind(state);
    std::vector<int16_t> pcm = ReadAll(*decoder, state, 100000);
    ASSERT_EQ(pcm.size(), 50000u);
    EXPECT_FALSE(state.finished);
    EXPECT_TRUE(std::equal(reference.begin(), reference.end(), pcm.begin()));
    EXPECT_TRUE(std::equal(pcm.begin() + 40000, pcm.end(), reference.begin()));
    EXPECT_EQ(state.position, 5000u);
}

TEST_F(OggDecoderTest, StatesSharingADecoderKeepTheirOwnPositions) {
    auto decoder = Probe(*ogg);
    ASSERT_TRUE(decoder);
    std::vector<int16_t> reference = DecodeDirectly(*ogg);
    sDecodeState a, b;
    decoder->Rewind(a);
    decoder->Rewind(b);
    ReadAll(*decoder, a, 8000);
    std::vector<int16_t> first = ReadAll(*decoder, b, 4000);
    std::vector<int16_t> second = ReadAll(*decoder, a, 4000);
    EXPECT_TRUE(std::equal(first.begin(), first.end(), reference.begin()));
    EXPECT_TRUE(std::equal(second.begin(), second.end(), reference.begin() + 4000));
    EXPECT_EQ(a.position, 3000u);
    EXPECT_EQ(b.position, 1000u);
}

TEST_F(OggDecoderTest, ReadsOfWholeFramesOnly) {
    auto decoder = Probe(*ogg);
    ASSERT_TRUE(decoder);
    sDecodeState state;
    decoder->Rewind(state);
    char out[8];
    // Less than one stereo frame: nothing read, and not mistaken for the end.
    EXPECT_EQ(decoder->Read(state, out, 3), 0u);
    EXPECT_FALSE(state.finished);
    EXPECT_EQ(decoder->Read(state, out, 7), 4u);
}

TEST_F(OggDecoderTest, ConcurrentReadsOfOneDecoderDoNotMixPositions) {
    auto decoder = Probe(*ogg);
    ASSERT_TRUE(decoder);
    std::vector<int16_t> reference = DecodeDirectly(*ogg);
    std::vector<int16_t> results[2];
    auto reader = [&](int index) {
        sDecodeState state;
        decoder->Rewind(state);
        std::vector<int16_t>& out = results[index];
        for (;;) {
            std::vector<int16_t> chunk = ReadAll(*decoder, state, 1000 + 400 * index);
            out.insert(out.end(), chunk.begin(), chunk.end());
            if (state.finished)
                break;
        }
    };
    std::thread first(reader, 0), second(reader, 1);
    first.join();
    second.join();
    EXPECT_TRUE(results[0] == reference);
    EXPECT_TRUE(results[1] == reference);
    EXPECT_FALSE(decoder->IsBusy());
}

TEST_F(OggDecoderTest, DamagedStreamsAreRefusedOrEndEarly) {
    std::string log;
    // Cut inside the headers: refused with a line.
    EXPECT_FALSE(Probe(ogg->substr(0, 100), &log));
    EXPECT_NE(log.find("ogg:"), std::string::npos) << log;
    EXPECT_FALSE(Probe(ogg->substr(0, 4), &log));
    std::string garbage = "OggS" + std::string(200, '\x5a');
    EXPECT_FALSE(Probe(garbage, &log));
    EXPECT_NE(log.find("ogg:"), std::string::npos) << log;
    EXPECT_EQ(log.find("Error:"), std::string::npos) << "a refusal is a plain line: " << log;
    // Not Ogg at all: silently not ours.
    EXPECT_FALSE(Probe(test::MakeWav(test::sWavSpec(), std::string(64, '\0')), &log));
    EXPECT_EQ(log.find("ogg:"), std::string::npos) << log;
    EXPECT_FALSE(Probe("", &log));

    // Cut in the audio: vorbisfile opens it but finds no length and cannot seek, so it plays as an
    // empty sound; neither a looping nor a plain read may hang or overrun.
    std::vector<int16_t> longTone = test::Tone(2, 44100, 88200, 330, 0.4);
    std::string longOgg = test::EncodeOgg(2, 44100, longTone);
    std::string cut = longOgg.substr(0, longOgg.size() * 6 / 10);
    auto decoder = Probe(cut, &log);
    ASSERT_TRUE(decoder) << log;
    sDecodeState state;
    decoder->Rewind(state);
    std::vector<int16_t> pcm = ReadAll(*decoder, state, 200000);
    EXPECT_TRUE(state.finished);
    EXPECT_LT(pcm.size(), longTone.size());
    sDecodeState looping;
    looping.loop = true;
    decoder->Rewind(looping);
    EXPECT_LE(ReadAll(*decoder, looping, 800000).size(), 400000u);
    EXPECT_FALSE(decoder->IsBusy());
}

// A file that stops before its stream's last page plays less than it held, and its decoder says it was cut
// short, wherever the cut falls; a whole file, a chain of whole links or one with bytes after its last page
// is not.
TEST_F(OggDecoderTest, AFileThatStopsBeforeItsLastPageIsToldCutShort) {
    std::string longOgg = test::EncodeOgg(2, 44100, test::Tone(2, 44100, 88200, 330, 0.4));
    const size_t lastPage = longOgg.rfind("OggS");
    ASSERT_GT(lastPage, longOgg.size() / 2);
    // Samples of one link, and of two chained.
    const size_t one = 2 * 88200, two = 2 * one;
    const struct {
        const char* name;
        std::string bytes;
        bool cut;
        size_t uncut; // the samples of the file before it was cut
    } cases[] = {
        {"whole", longOgg, false, one},
        {"chain of two", longOgg + WithSerial(longOgg, 0x5a5a), false, two},
        {"bytes after the last page", longOgg + std::string(300, '\0'), false, one},
        {"cut in half", longOgg.substr(0, longOgg.size() / 2), true, one},
        {"cut one byte short", longOgg.substr(0, longOgg.size() - 1), true, one},
        {"cut where the last page starts", longOgg.substr(0, lastPage), true, one},
        {"first link of a chain whole, the second cut",
         longOgg + WithSerial(longOgg, 0x5a5a).substr(0, longOgg.size() * 3 / 4), true, two},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string log;
        auto decoder = Probe(c.bytes, &log);
        ASSERT_TRUE(decoder) << log;
        EXPECT_EQ(decoder->EndsEarly(), c.cut);
        sDecodeState state;
        decoder->Rewind(state);
        std::vector<int16_t> pcm = ReadAll(*decoder, state, 4000000);
        EXPECT_TRUE(state.finished);
        if (c.cut)
            EXPECT_LT(pcm.size(), c.uncut);
        else
            EXPECT_EQ(pcm.size(), c.uncut);
    }
}

TEST_F(OggDecoderTest, StreamsWhoseDecoderCannotBeSetUpPlayNothingInEveryLink) {
    // vorbis keeps the codebooks it failed to build and takes them as built on the next attempt (a
    // seek, or a loop starting over), then divides by zero: such a stream is never sought or decoded,
    // whether the damage is in the first link of a chain or a later one. The codebooks are built at the
    // first read, so the stream is found out there: it plays nothing, once or looped, and says why.
    std::string damaged = WithOvercrowdedCodebook(*ogg);
    std::vector<int16_t> opening = DecodeDirectly(*ogg);
    opening.resize(2000);
    const struct {
        const char* name;
        std::string bytes;
        const char* refusal;
    } cases[] = {
        {"whole", *ogg, nullptr},
        {"chain of two", *ogg + WithSerial(*ogg, 0x5a5a), nullptr},
        {"damaged", damaged, "the setup of link 0 is damaged"},
        {"damaged first link", damaged + WithSerial(*ogg, 0x5a5a), "the setup of link 0 is damaged"},
        {"damaged second link", *ogg + WithSerial(damaged, 0x5a5a), "the setup of link 1 is damaged"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string log;
        auto decoder = Probe(c.bytes, &log);
        ASSERT_TRUE(decoder) << log;
        auto* ogg = dynamic_cast<cOggDecoder*>(decoder.get());
        ASSERT_TRUE(ogg);
        sDecodeState state;
        decoder->Rewind(state);
        testing::internal::CaptureStderr();
        std::vector<int16_t> once = ReadAll(*decoder, state, 4000);
        sDecodeState looping;
        looping.loop = true;
        decoder->Rewind(looping);
        std::vector<int16_t> looped = ReadAll(*decoder, looping, 4000);
        log += testing::internal::GetCapturedStderr();
        if (!c.refusal) {
            EXPECT_EQ(once, opening);
            EXPECT_EQ(looped, opening);
            EXPECT_FALSE(ogg->HasFailed());
            EXPECT_EQ(log.find("cannot decode"), std::string::npos) << log;
            continue;
        }
        EXPECT_TRUE(once.empty());
        EXPECT_TRUE(state.finished);
        EXPECT_TRUE(looped.empty());
        EXPECT_TRUE(looping.finished);
        EXPECT_TRUE(ogg->HasFailed());
        EXPECT_NE(log.find(std::string("ogg: cannot decode Vorbis stream: ") + c.refusal), std::string::npos)
            << log;
    }
}

TEST(OggDecoderSizeTest, TenSecondsOfStereoAt44100) {
    std::vector<int16_t> silence(441000 * 2, 0);
    auto decoder = Probe(test::EncodeOgg(2, 44100, silence));
    ASSERT_TRUE(decoder);
    EXPECT_EQ(decoder->GetSize(), 1764000u);
    EXPECT_NEAR(decoder->GetLength(), 10.0, 1e-3);
}

TEST(SoundProbeTest, TheContentNotTheNameChoosesTheDecoder) {
    AddSoundProbe(&ProbeOgg);
    AddSoundProbe(&ProbeWave);
    AddSoundProbe(&ProbeOgg);
    ASSERT_EQ(GetSoundProbes().size(), 2u);
    EXPECT_EQ(GetSoundProbes()[0], &ProbeOgg);

    std::unique_ptr<cSoundDecoder> wav(
        ProbeSoundDecoder(StreamOf(test::MakeWav(test::sWavSpec(), std::string(40, '\1')))));
    EXPECT_TRUE(dynamic_cast<cWaveDecoder*>(wav.get()));
    std::unique_ptr<cSoundDecoder> ogg(
        ProbeSoundDecoder(StreamOf(test::EncodeOgg(1, 22050, test::Tone(1, 22050, 3000, 440, 0.3)))));
    EXPECT_TRUE(dynamic_cast<cOggDecoder*>(ogg.get()));
    // Nothing takes it: the stream is deleted (the leak checker would see it otherwise).
    EXPECT_EQ(ProbeSoundDecoder(StreamOf("plain text, not a sound")), nullptr);
    EXPECT_EQ(ProbeSoundDecoder(nullptr), nullptr);
}

} // namespace
