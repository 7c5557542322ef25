#include "source/dsound/wave_decoder.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "source/log.h"
#include "sources/win32/sub_stream.h"

namespace {

uint16_t Word(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t Dword(const uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Reads the size and first data word after an id; false when the size is missing.
bool ReadChunkRest(cStream& stream, sRiffChunk& chunk) {
    uint8_t size[4];
    if (stream.Read(size, 4) != 4)
        return false;
    chunk.size = Dword(size);
    chunk.dataPosition = stream.GetPosition();
    std::memset(chunk.firstWord, 0, 4);
    stream.Read(chunk.firstWord, 4);
    return true;
}

const uint16_t kWavePcm = 1;

// The format tags that turn up in real files, for the refusal's message.
std::string WaveFormatName(uint16_t tag) {
    switch (tag) {
    case 2:
        return "Microsoft ADPCM";
    case 3:
        return "IEEE float";
    case 6:
        return "A-law";
    case 7:
        return "mu-law";
    case 0x11:
        return "IMA ADPCM";
    case 0x31:
        return "GSM 6.10";
    case 0x50:
        return "MPEG";
    case 0x55:
        return "MPEG Layer 3";
    case 0xFFFE:
        return "extensible-format";
    default:
        return "format tag " + std::to_string(tag);
    }
}

} // namespace

bool FindChunk(cStream& stream, sRiffChunk& chunk, const sRiffChunk* parent, const char* id) {
    // A RIFF form's chunks start after its form type ("WAVE"); each is an id, a size and the payload,
    // padded to an even length. The walk goes by the sizes, so a chunk is found wherever it starts; it
    // ends at the stream's end rather than the form's size, which writers often leave wrong.
    uint64_t position = parent ? uint64_t(parent->dataPosition) + 4 : 0;
    const uint64_t end = stream.GetSize();
    while (position + 8 <= end) {
        if (stream.Seek(static_cast<int32_t>(position), kStreamBegin) != position)
            return false;
        char word[4];
        if (stream.Read(word, 4) != 4)
            return false;
        if (std::memcmp(word, id, 4) == 0) {
            std::memcpy(chunk.id, word, 4);
            return ReadChunkRest(stream, chunk);
        }
        uint8_t size[4];
        if (stream.Read(size, 4) != 4)
            return false;
        const uint32_t bytes = Dword(size);
        position += 8 + uint64_t(bytes) + (bytes & 1);
    }
    return false;
}

bool ReadWaveHeader(cStream& stream, sRiffChunk& riff, platform::sAudioFormat& format) {
    if (stream.Read(riff.id, 4) != 4 || std::memcmp(riff.id, "RIFF", 4) != 0)
        return false;
    if (!ReadChunkRest(stream, riff) || std::memcmp(riff.firstWord, "WAVE", 4) != 0)
        return false;
    // Refusals are plain lines: the sound's own warning follows when no decoder takes its bytes.
    sRiffChunk fmt;
    if (!FindChunk(stream, fmt, &riff, "fmt ")) {
        ZT_LOG(0, "wave: no \"fmt \" chunk");
        return false;
    }
    uint8_t bytes[16];
    if (fmt.size < 16 || stream.Seek(static_cast<int32_t>(fmt.dataPosition), kStreamBegin) != fmt.dataPosition ||
        stream.Read(bytes, 16) != 16) {
        ZT_LOG(0, "wave: format truncated");
        return false;
    }
    platform::sAudioFormat read;
    read.formatTag = Word(bytes);
    read.channels = Word(bytes + 2);
    read.samplesPerSec = Dword(bytes + 4);
    read.avgBytesPerSec = Dword(bytes + 8);
    read.blockAlign = Word(bytes + 12);
    read.bitsPerSample = Word(bytes + 14);
    read.extraSize = 0;
    // Plain PCM comes with 16 bytes or with 18 (an empty extra-size field); what follows the first 16
    // does not change the samples.
    if (read.formatTag != kWavePcm) {
        ZT_LOG(0, "wave: %s samples are not played (only plain PCM)", WaveFormatName(read.formatTag).c_str());
        return false;
    }
    // Some writers leave the block alignment 0; the channels and sample size say what it is.
    if (read.blockAlign == 0 && read.channels <= 2)
        read.blockAlign = static_cast<uint16_t>(read.channels * ((read.bitsPerSample + 7) / 8));
    // The header is outside input: the rate and alignment decide buffer sizes and every read.
    if (!platform::IsPlayableFormat(read)) {
        ZT_LOG(0, "wave: unsupported format (tag %u, %u channels, %u Hz, block %u, %u bits)", read.formatTag,
               read.channels, read.samplesPerSec, read.blockAlign, read.bitsPerSample);
        return false;
    }
    read.avgBytesPerSec = read.samplesPerSec * read.blockAlign;
    format = read;
    return true;
}

cSoundDecoder* ProbeWave(cStream* stream) {
    uint32_t position = stream->GetPosition();
    sRiffChunk riff;
    platform::sAudioFormat format;
    if (!ReadWaveHeader(*stream, riff, format))
        return nullptr;
    stream->Seek(static_cast<int32_t>(position), kStreamBegin);
    return new cWaveDecoder(stream);
}

cWaveDecoder::cWaveDecoder(cStream* source) : cSoundDecoder(source) {
    uint32_t start = source->GetPosition();
    uint32_t size = source->GetSize();
    m_stream.reset(new cSubStream(source, start, size > start ? size - start : 0));
    sRiffChunk riff;
    if (!ReadWaveHeader(*m_stream, riff, m_format)) {
        m_format = platform::sAudioFormat();
        return;
    }
    sRiffChunk data;
    if (!FindChunk(*m_stream, data, &riff, "data"))
        return;
    m_dataStart = data.dataPosition;
    uint32_t claimed = data.size;
    uint32_t streamSize = m_stream->GetSize();
    uint32_t present = streamSize > m_dataStart ? static_cast<uint32_t>(streamSize - m_dataStart) : 0;
    if (claimed > present)
        ZT_LOG(1, "wave: data chunk claims %u bytes, %u present", claimed, present);
    m_dataLength = std::min(claimed, present);
    // Whole frames only, so a loop never shifts the channels.
    m_dataLength -= m_dataLength % m_format.blockAlign;
}

cWaveDecoder::~cWaveDecoder() {
    m_stream.reset();
}

float cWaveDecoder::GetLength() {
    double bytesPerSecond = double(m_format.blockAlign) * m_format.samplesPerSec;
    return bytesPerSecond > 0 ? static_cast<float>(m_dataLength / bytesPerSecond) : 0.0f;
}

float cWaveDecoder::GetPosition() {
    double bytesPerSecond = double(m_format.blockAlign) * m_format.samplesPerSec;
    double offset = double(m_stream->GetPosition()) - double(m_dataStart);
    return bytesPerSecond > 0 ? static_cast<float>(offset / bytesPerSecond) : 0.0f;
}

void cWaveDecoder::Seek(uint32_t offset) {
    m_stream->Seek(static_cast<int32_t>(offset), kStreamBegin);
}

uint32_t cWaveDecoder::Read(sDecodeState& state, void* destination, uint32_t bytes) {
    uint8_t* out = static_cast<uint8_t*>(destination);
    const uint64_t end = m_dataStart + m_dataLength;
    uint64_t position = std::clamp<uint64_t>(state.position, m_dataStart, end);
    m_stream->Seek(static_cast<int32_t>(position), kStreamBegin);
    uint32_t total = 0;
    bool rewound = false;
    while (total < bytes) {
        uint32_t here = m_stream->GetPosition();
        uint32_t available = end > here ? static_cast<uint32_t>(end - here) : 0;
        uint32_t want = std::min(bytes - total, available);
        uint32_t got = want ? m_stream->Read(out + total, want) : 0;
        total += got;
        if (total == bytes)
            break;
        // Fewer came than asked: the end of the data. A loop starts over, unless starting over gave
        // nothing (no data at all).
        if (!state.loop || (rewound && got == 0))
            break;
        m_stream->Seek(static_cast<int32_t>(m_dataStart), kStreamBegin);
        rewound = true;
    }
    state.position = m_stream->GetPosition();
    // A data start beyond the file's end (an empty last chunk) counts as the end too.
    if (!state.loop)
        state.finished = state.position >= end || state.position >= m_stream->GetSize();
    return total;
}
