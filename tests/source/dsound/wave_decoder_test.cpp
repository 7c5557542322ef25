// WAV headers are outside input: only playable PCM passes, data lengths are clamped to the bytes there,
// and reads wrap for looping states.

#include <gtest/gtest.h>

#include "source/dsound/ogg_decoder.h"
#include "source/dsound/wave_decoder.h"
#include "sources/win32/memory_stream.h"
#include "tests/support/sound_fixtures.h"

namespace {

// Write leaves the stream position behind the last byte, so the Seek back is needed before a probe
// can read anything. A nonzero position puts the probe in the middle of the bytes. The stream
// comes back as a raw pointer: a decoder made from it takes it over, otherwise the caller deletes
// it.
cMemoryStream* StreamOf(const std::string& bytes, uint32_t position = 0) {
    cMemoryStream* stream = new cMemoryStream();
    stream->Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    stream->Seek(static_cast<int32_t>(position), kStreamBegin);
    return stream;
}

// Test data in which a read from a wrong offset shows up. Within 256 bytes no value repeats,
// because 7 and 256 share no factor, and i / 256 moves each further block on by one: byte 0 is 0,
// byte 256 is 1. Plain i * 7 would repeat exactly every 256 bytes and hide a slip of that length.
std::string Ramp(size_t bytes) {
    std::string out(bytes, '\0');
    for (size_t i = 0; i < bytes; ++i)
        out[i] = static_cast<char>(i * 7 + i / 256);
    return out;
}

// A decoder for the bytes, or null; the stream is owned by the decoder or deleted here.
std::unique_ptr<cSoundDecoder> Probe(const std::string& bytes, std::string* log = nullptr) {
    cMemoryStream* stream = StreamOf(bytes);
    // The capture runs even when the caller passes no log, which keeps the probe's messages out of
    // the test output. It has to end before the next one starts, since gtest allows one stderr
    // capture at a time.
    testing::internal::CaptureStderr();
    cSoundDecoder* decoder = ProbeWave(stream);
    std::string err = testing::internal::GetCapturedStderr();
    if (log)
        *log = err;
    if (!decoder)
        delete stream;
    return std::unique_ptr<cSoundDecoder>(decoder);
}

TEST(WaveDecoderTest, PlainPcmDecodesAsStoredFromTheDataChunksFirstByte) {
    std::string data = Ramp(4000);
    test::sWavSpec spec;
    spec.padChunk = 8;
    auto decoder = Probe(test::MakeWav(spec, data));
    ASSERT_TRUE(decoder);
    const platform::sAudioFormat* format = decoder->GetFormat();
    EXPECT_EQ(format->formatTag, 1);
    EXPECT_EQ(format->channels, 2);
    EXPECT_EQ(format->samplesPerSec, 44100u);
    EXPECT_EQ(format->blockAlign, 4);
    // 44100 frames a second times 4 bytes a frame (2 channels of 16 bits).
    EXPECT_EQ(format->avgBytesPerSec, 176400u);
    EXPECT_EQ(decoder->GetSize(), 4000u);
    EXPECT_FLOAT_EQ(decoder->GetLength(), 4000.0f / 176400.0f);

    sDecodeState state;
    decoder->Rewind(state);
    std::string out(5000, '\0');
    // The request is larger than the data on purpose: a state that does not loop gets the 4000
    // bytes there are and is marked finished by that same read, not by the next one.
    EXPECT_EQ(decoder->Read(state, out.data(), 5000), 4000u);
    EXPECT_TRUE(out.substr(0, 4000) == data);
    EXPECT_TRUE(state.finished);
    EXPECT_EQ(decoder->Read(state, out.data(), 100), 0u);
}

TEST(WaveDecoderTest, LoopingReadWrapsToTheDataStart) {
    std::string data = Ramp(1000);
    auto decoder = Probe(test::MakeWav(test::sWavSpec(), data));
    ASSERT_TRUE(decoder);
    sDecodeState state;
    state.loop = true;
    decoder->Rewind(state);
    std::string out(1500, '\0');
    // 1500 bytes out of 1000: the whole data once, then its first 500 bytes again, which leaves
    // the state at offset 500.
    ASSERT_EQ(decoder->Read(state, out.data(), 1500), 1500u);
    const std::string& playable = data;
    EXPECT_TRUE(out.substr(0, 1000) == playable);
    EXPECT_TRUE(out.substr(1000) == playable.substr(0, 500));
    EXPECT_FALSE(state.finished);
    // A request of several whole loops.
    std::string big(3500, '\0');
    // Continues from offset 500: the remaining 500 bytes, then three full passes of 1000, make
    // 3500.
    ASSERT_EQ(decoder->Read(state, big.data(), 3500), 3500u);
    EXPECT_TRUE(big.substr(0, 500) == playable.substr(500));
    EXPECT_TRUE(big.substr(500, 1000) == playable);
}

// The reads are interleaved so that a position kept in the decoder or its stream would show. After
// a has taken bytes 0 to 199, b must still get 0 to 99, and a must then go on at 200 as if b had
// not read.
TEST(WaveDecoderTest, StatesSharingADecoderKeepTheirOwnPositions) {
    std::string data = Ramp(800);
    auto decoder = Probe(test::MakeWav(test::sWavSpec(), data));
    ASSERT_TRUE(decoder);
    sDecodeState a, b;
    decoder->Rewind(a);
    decoder->Rewind(b);
    std::string out(100, '\0');
    decoder->Read(a, out.data(), 100);
    decoder->Read(a, out.data(), 100);
    decoder->Read(b, out.data(), 100);
    EXPECT_TRUE(out == data.substr(0, 100));
    decoder->Read(a, out.data(), 100);
    EXPECT_TRUE(out == data.substr(200, 100));
}

TEST(WaveDecoderTest, EightBitMonoAndAStreamStartingMidway) {
    test::sWavSpec spec;
    spec.channels = 1;
    spec.bits = 8;
    spec.rate = 11025;
    std::string data = Ramp(100);
    std::string bytes = "junk" + test::MakeWav(spec, data);
    // Offset 4 skips "junk", so the RIFF header is not at the start of the stream. The probe has
    // to count from where the stream stands, and so do the later reads, or the samples would come
    // out 4 bytes off.
    cMemoryStream* stream = StreamOf(bytes, 4);
    std::unique_ptr<cSoundDecoder> decoder(ProbeWave(stream));
    ASSERT_TRUE(decoder);
    EXPECT_EQ(decoder->GetFormat()->blockAlign, 1);
    EXPECT_EQ(decoder->GetSize(), 100u);
    sDecodeState state;
    decoder->Rewind(state);
    std::string out(100, '\0');
    EXPECT_EQ(decoder->Read(state, out.data(), 100), 100u);
    EXPECT_TRUE(out == data);
}

TEST(WaveDecoderTest, UnplayableHeadersAreRefusedWithALogLine) {
    struct sCase {
        const char* what;
        test::sWavSpec spec;
    };
    std::vector<sCase> cases;
    // Each case breaks one field of a spec that otherwise plays, so a refusal can only come from
    // that field.
    auto add = [&cases](const char* what, auto change) {
        test::sWavSpec spec;
        change(spec);
        cases.push_back({what, spec});
    };
    // The bits per sample sit in bytes 14 and 15 of the format, so 14 bytes end just before them.
    add("format chunk shorter than 16 bytes", [](test::sWavSpec& s) { s.fmtSize = 14; });
    add("float samples", [](test::sWavSpec& s) { s.formatTag = 3; });
    add("compressed", [](test::sWavSpec& s) { s.formatTag = 2; });
    add("zero rate", [](test::sWavSpec& s) { s.rate = 0; });
    add("no channels", [](test::sWavSpec& s) { s.channels = 0; });
    add("six channels", [](test::sWavSpec& s) { s.channels = 6; });
    add("24 bits", [](test::sWavSpec& s) { s.bits = 24; });
    // Two channels of 16 bits need 4 bytes a frame; 2 would hold only one of them.
    add("block alignment too small", [](test::sWavSpec& s) { s.blockAlign = 2; });
    add("block alignment too large", [](test::sWavSpec& s) { s.blockAlign = 0xFFFF; });
    for (const sCase& c : cases) {
        std::string log;
        EXPECT_FALSE(Probe(test::MakeWav(c.spec, Ramp(64)), &log)) << c.what;
        EXPECT_NE(log.find("wave:"), std::string::npos) << c.what << ": " << log;
        // A refusal says why in a plain line; the sound's own warning comes from the resource.
        EXPECT_EQ(log.find("Error:"), std::string::npos) << c.what << ": " << log;
    }
}

// Real files put other chunks before "data" (LIST, fact, odd-sized ones with their pad byte), write PCM
// formats with the 2-byte extra-size field, or leave the block alignment 0: each plays every stored
// byte from the data chunk's first.
TEST(WaveDecoderTest, ChunkLayoutsOfRealFilesPlayTheirWholeData) {
    // With a 16-byte format the samples start at 12 + 24 + 8 + 8 = 52 plus the extra chunk. A
    // 5-byte chunk takes 6 with its pad byte, so they start at 58; without counting the pad, the
    // search for "data" would begin one byte early.
    struct sCase {
        const char* what;
        uint32_t fmtSize;
        uint32_t listChunk;
        int32_t blockAlign;
    } cases[] = {
        {"a LIST chunk before data", 16, 26, -1},
        {"an odd-sized chunk and its pad byte", 16, 5, -1},
        {"data off the 4-byte steps", 16, 6, -1},
        {"an 18-byte PCM format", 18, 0, -1},
        {"an 18-byte format and an odd chunk", 18, 7, -1},
        {"block alignment 0", 16, 0, 0},
    };
    for (const sCase& c : cases) {
        test::sWavSpec spec;
        spec.fmtSize = c.fmtSize;
        spec.padChunk = c.listChunk;
        spec.blockAlign = c.blockAlign;
        const std::string data = Ramp(400);
        std::string log;
        auto decoder = Probe(test::MakeWav(spec, data), &log);
        ASSERT_TRUE(decoder) << c.what << ": " << log;
        // Holds for the row that stores 0 as well: the frame size is then worked out from channels
        // and bits, 2 * 2 = 4.
        EXPECT_EQ(decoder->GetFormat()->blockAlign, 4) << c.what;
        EXPECT_EQ(decoder->GetFormat()->avgBytesPerSec, 176400u) << c.what;
        EXPECT_EQ(decoder->GetSize(), 400u) << c.what;
        sDecodeState state;
        decoder->Rewind(state);
        std::string out(500, '\0');
        ASSERT_EQ(decoder->Read(state, out.data(), 500), 400u) << c.what;
        EXPECT_TRUE(out.substr(0, 400) == data) << c.what;
        // These layouts are normal, so they must pass without any message.
        EXPECT_EQ(log, "") << c.what;
    }
}

TEST(WaveDecoderTest, OtherEncodingsAreRefusedByName) {
    // The last row has a tag without a name and is reported by number: 0x1234 is 4660.
    struct sCase {
        uint16_t tag;
        uint32_t fmtSize;
        const char* name;
    } cases[] = {
        {3, 18, "IEEE float"},      {2, 50, "Microsoft ADPCM"},  {0x11, 20, "IMA ADPCM"}, {6, 18, "A-law"},
        {0x55, 30, "MPEG Layer 3"}, {0xFFFE, 40, "extensible-format"}, {0x1234, 16, "format tag 4660"},
    };
    for (const sCase& c : cases) {
        test::sWavSpec spec;
        spec.formatTag = c.tag;
        spec.fmtSize = c.fmtSize;
        std::string log;
        EXPECT_FALSE(Probe(test::MakeWav(spec, Ramp(64)), &log)) << c.name;
        EXPECT_NE(log.find(std::string("wave: ") + c.name + " samples are not played (only plain PCM)"),
                  std::string::npos)
            << c.name << ": " << log;
    }
}

TEST(WaveDecoderTest, TruncatedAndForeignBytesAreRefused) {
    std::string wav = test::MakeWav(test::sWavSpec(), Ramp(64));
    // Cut inside the RIFF header: not a WAVE at all, so nothing is said (another probe may take it).
    for (size_t cut : {0, 3, 8, 11}) {
        std::string log;
        EXPECT_FALSE(Probe(wav.substr(0, cut), &log)) << cut;
    }
    // Cut inside the format: a damaged WAVE.
    for (size_t cut : {16, 20, 30, 35}) {
        std::string log;
        EXPECT_FALSE(Probe(wav.substr(0, cut), &log)) << cut;
        EXPECT_NE(log.find("wave:"), std::string::npos) << cut;
    }
    std::string log;
    // The length 16 is passed because the literal contains zero bytes, at the first of which the
    // string would otherwise end. It is a RIFF file of another kind, AVI.
    EXPECT_FALSE(Probe(std::string("RIFF\x10\0\0\0AVI LIST", 16), &log));
    EXPECT_FALSE(Probe(test::EncodeOgg(1, 22050, test::Tone(1, 22050, 1000, 440, 0.5)), &log));
}

TEST(WaveDecoderTest, DataLengthsAreClampedToTheBytesPresent) {
    // The expected size is the smaller of the claimed and the present length, rounded down to
    // whole 4-byte frames: 107 gives 26 frames or 104 bytes, 3 gives none. Only a claim beyond the
    // present bytes warns; rounding does not.
    struct sCase {
        const char* what;
        int64_t sizeField;
        size_t present;
        uint32_t expected;
        bool warns;
    } cases[] = {
        {"huge data chunk", 0xFFFFFFF0, 104, 104, true}, {"longer than the file", 2000, 104, 104, true},
        {"data chunk of 3 bytes", 3, 104, 0, false},     {"data chunk of 0 bytes", 0, 0, 0, false},
        {"size field cut off", 0, 0, 0, false},          {"odd length", 107, 107, 104, false},
    };
    for (const sCase& c : cases) {
        test::sWavSpec spec;
        spec.dataSizeField = c.sizeField;
        std::string bytes = test::MakeWav(spec, Ramp(c.present));
        if (std::string(c.what) == "size field cut off")
            bytes.resize(bytes.size() - 4);
        std::string log;
        auto decoder = Probe(bytes, &log);
        ASSERT_TRUE(decoder) << c.what;
        EXPECT_EQ(decoder->GetSize(), c.expected) << c.what;
        EXPECT_EQ(log.find("wave: data chunk claims") != std::string::npos, c.warns) << c.what << log;
        // Reads never go beyond the data, and an empty loop ends instead of spinning.
        sDecodeState state;
        state.loop = true;
        decoder->Rewind(state);
        std::string out(300, '\0');
        uint32_t got = decoder->Read(state, out.data(), 300);
        // 104 bytes looped into 300 are two passes and 92 bytes more.
        EXPECT_EQ(got, c.expected ? 300u : 0u) << c.what;
        sDecodeState once;
        decoder->Rewind(once);
        EXPECT_EQ(decoder->Read(once, out.data(), 300), c.expected) << c.what;
        EXPECT_TRUE(once.finished) << c.what;
    }
}

// A header without a data chunk is still accepted, as a sound of length 0, so callers get a
// decoder whose first read returns nothing and finishes the state.
TEST(WaveDecoderTest, NoDataChunkFinishesAtOnce) {
    test::sWavSpec spec;
    spec.withData = false;
    auto decoder = Probe(test::MakeWav(spec, ""));
    ASSERT_TRUE(decoder);
    EXPECT_EQ(decoder->GetSize(), 0u);
    sDecodeState state;
    decoder->Rewind(state);
    char out[16];
    EXPECT_EQ(decoder->Read(state, out, 16), 0u);
    EXPECT_TRUE(state.finished);
}

} // namespace
