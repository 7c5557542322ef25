#include "source/dsound/ogg_decoder.h"

#include <algorithm>
#include <cstring>
#include <thread>

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include "source/log.h"
#include "sources/win32/stream.h"

namespace {

// vorbisfile reads through the engine's stream; the stream belongs to the decoder, so close does nothing.
size_t ReadCallback(void* buffer, size_t size, size_t count, void* source) {
    if (size == 0 || count == 0)
        return 0;
    size_t bytes = size * count;
    if (bytes / size != count || bytes > 0x7FFFFFFFu)
        bytes = 0x7FFFFFFFu;
    return static_cast<cStream*>(source)->Read(buffer, static_cast<uint32_t>(bytes));
}

int SeekCallback(void* source, ogg_int64_t offset, int whence) {
    int origin = whence == SEEK_SET ? kStreamBegin : whence == SEEK_CUR ? kStreamCurrent : kStreamEnd;
    return static_cast<int>(static_cast<cStream*>(source)->Seek(static_cast<int32_t>(offset), origin));
}

int CloseCallback(void*) {
    return 0;
}

long TellCallback(void* source) {
    return static_cast<long>(static_cast<cStream*>(source)->GetPosition());
}

const ov_callbacks kCallbacks = {ReadCallback, SeekCallback, CloseCallback, TellCallback};

bool StartsWithOggPage(cStream& stream) {
    uint32_t position = stream.GetPosition();
    char magic[4] = {};
    bool ogg = stream.Read(magic, 4) == 4 && std::memcmp(magic, "OggS", 4) == 0;
    stream.Seek(static_cast<int32_t>(position), kStreamBegin);
    return ogg;
}

// Every link's decoder can be set up. Setting one up fails on damaged codebooks, and vorbis keeps the
// half-built books: the next attempt, on a seek or a read, takes them as built and divides by zero
// while decoding (SIGFPE). A stream that fails here is never sought or decoded.
bool DecodersCanBeSetUp(OggVorbis_File& file) {
    for (int link = 0; link < ov_streams(&file); ++link) {
        vorbis_dsp_state dsp;
        if (vorbis_synthesis_init(&dsp, ov_info(&file, link)) != 0) {
            ZT_LOG(0, "ogg: cannot decode Vorbis stream: the setup of link %d is damaged", link);
            return false;
        }
        vorbis_dsp_clear(&dsp);
    }
    return true;
}

// Whether the file stops before its stream's last page: the last whole page found in its tail (a page is at
// most 65307 bytes) must close the stream and end where the file ends. vorbisfile takes the last whole page's
// position as the length and plays a file cut anywhere as a shorter sound, without a word.
bool EndsBeforeItsLastPage(cStream& stream) {
    const uint32_t kLongestPage = 27 + 255 + 255 * 255;
    const uint32_t position = stream.GetPosition();
    const uint32_t size = stream.GetSize();
    const uint32_t from = size > kLongestPage ? size - kLongestPage : 0;
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    bool cut = true;
    char* buffer = ogg_sync_buffer(&sync, static_cast<long>(size - from));
    stream.Seek(static_cast<int32_t>(from), kStreamBegin);
    const uint32_t read = buffer ? stream.Read(buffer, size - from) : 0;
    if (buffer && ogg_sync_wrote(&sync, static_cast<long>(read)) == 0) {
        // Pages are found with their checksums; bytes before the first one found are skipped.
        bool lastCloses = false;
        bool partial = false;
        ogg_page page;
        for (;;) {
            const long step = ogg_sync_pageseek(&sync, &page);
            if (step > 0) {
                lastCloses = ogg_page_eos(&page) != 0;
                partial = false;
            } else if (step < 0) {
                partial = false;
            } else {
                // Bytes left over that make no whole page: a page cut off by the file's end.
                partial = sync.fill > sync.returned;
                break;
            }
        }
        cut = !lastCloses || partial;
    }
    ogg_sync_clear(&sync);
    stream.Seek(static_cast<int32_t>(position), kStreamBegin);
    return cut;
}

} // namespace

cSoundDecoder* ProbeOgg(cStream* stream) {
    uint32_t position = stream->GetPosition();
    // The state that passes the checks is the decoder's own: opening reads every link's headers and, on a
    // seekable stream, the end of the file. The codebooks are built at the first read (see Read): a sound
    // that is loaded but never played costs no codebooks, in time or memory.
    std::unique_ptr<OggVorbis_File> file(new OggVorbis_File());
    int result = ov_open_callbacks(stream, file.get(), nullptr, 0, kCallbacks);
    if (result != 0) {
        // Other formats are not Ogg pages at all; an Ogg stream that does not open is damaged. A plain
        // line: the sound's own warning follows when no decoder takes its bytes.
        stream->Seek(static_cast<int32_t>(position), kStreamBegin);
        if (StartsWithOggPage(*stream))
            ZT_LOG(0, "ogg: cannot open Vorbis stream (error %d)", result);
        return nullptr;
    }
    vorbis_info* info = ov_info(file.get(), -1);
    bool playable = info && info->channels >= 1 && info->channels <= 2 && info->rate > 0 &&
                    info->rate <= static_cast<long>(platform::kAudioMaxRate);
    if (!playable)
        ZT_LOG(0, "ogg: unsupported stream (%d channels, %ld Hz)", info ? info->channels : 0,
               info ? info->rate : 0L);
    if (!playable) {
        ov_clear(file.get());
        stream->Seek(static_cast<int32_t>(position), kStreamBegin);
        return nullptr;
    }
    const bool endsEarly = EndsBeforeItsLastPage(*stream);
    return new cOggDecoder(stream, std::move(file), endsEarly);
}

cOggDecoder::cOggDecoder(cStream* source, std::unique_ptr<OggVorbis_File> opened, bool endsEarly)
    : cSoundDecoder(source), m_file(std::move(opened)), m_endsEarly(endsEarly) {
    vorbis_info* info = ov_info(m_file.get(), -1);
    m_format.formatTag = 1;
    m_format.bitsPerSample = 16;
    m_format.extraSize = 0;
    m_format.channels = static_cast<uint16_t>(info->channels);
    m_format.samplesPerSec = static_cast<uint32_t>(info->rate);
    m_format.blockAlign = static_cast<uint16_t>(m_format.channels * 16 / 8);
    m_format.avgBytesPerSec = m_format.blockAlign * m_format.samplesPerSec;
}

cOggDecoder::~cOggDecoder() {
    ov_clear(m_file.get());
}

float cOggDecoder::GetLength() {
    double total = ov_time_total(m_file.get(), -1);
    return total > 0 ? static_cast<float>(total) : 0.0f;
}

float cOggDecoder::GetPosition() {
    return static_cast<float>(ov_time_tell(m_file.get()));
}

uint32_t cOggDecoder::GetSize() {
    ogg_int64_t frames = ov_pcm_total(m_file.get(), -1);
    if (frames <= 0)
        return 0;
    uint64_t bytes = static_cast<uint64_t>(frames) * m_format.blockAlign;
    return bytes > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(bytes);
}

void cOggDecoder::Rewind(sDecodeState& state) {
    state.finished = false;
    state.position = 0;
}

uint32_t cOggDecoder::Read(sDecodeState& state, void* destination, uint32_t bytes) {
    bool expected = false;
    while (!m_busy.compare_exchange_weak(expected, true)) {
        expected = false;
        std::this_thread::yield();
    }
    uint32_t total = 0;
    // The codebooks, built and checked before anything seeks or decodes: a stream whose decoder cannot be
    // set up plays nothing, for every channel, and is never read again.
    if (!m_setUp) {
        m_setUp = true;
        if (!DecodersCanBeSetUp(*m_file))
            m_failed = true;
    }
    if (!m_failed) {
        char* out = static_cast<char*>(destination);
        // ov_read refuses requests of less than one frame; ask for whole frames only.
        uint32_t remaining = bytes - bytes % m_format.blockAlign;
        bool rewound = false;
        // Seeking decodes from the page before the target, so it is skipped when the decoder already
        // stands there (always so while only one channel reads it).
        const ogg_int64_t target = static_cast<ogg_int64_t>(state.position);
        if (!state.finished && ov_pcm_tell(m_file.get()) != target &&
            ov_pcm_seek(m_file.get(), target) != 0) {
            // A position the stream cannot reach is its end.
            if (state.loop) {
                state.position = 0;
                rewound = true;
                int error = ov_pcm_seek(m_file.get(), 0);
                if (error != 0)
                    Fail(error);
            } else {
                state.finished = true;
            }
        }
        while (remaining > 0 && !state.finished && !m_failed) {
            int section = 0;
            int ask = static_cast<int>(std::min<uint32_t>(remaining, 0x7FFFFFFF));
            long n = ov_read(m_file.get(), out + total, ask, 0, 2, 1, &section);
            if (n > 0) {
                total += static_cast<uint32_t>(n);
                remaining -= static_cast<uint32_t>(n);
                rewound = false;
                continue;
            }
            if (n < 0) {
                Fail(static_cast<int>(n));
                break;
            }
            // The end of the stream.
            if (!state.loop) {
                state.finished = true;
                break;
            }
            if (rewound)
                break; // starting over gave nothing: an empty stream
            state.position = 0;
            rewound = true;
            int error = ov_pcm_seek(m_file.get(), 0);
            if (error != 0)
                Fail(error);
        }
        // A stream that failed ends for every channel, looped or not.
        if (m_failed)
            state.finished = true;
        if (total > 0 || rewound) {
            ogg_int64_t position = ov_pcm_tell(m_file.get());
            state.position = position > 0 ? static_cast<uint64_t>(position) : 0;
        }
    } else {
        state.finished = true;
    }
    m_busy.store(false);
    return total;
}

void cOggDecoder::Fail(int error) {
    // Decoding again after damage (from the start, for a loop) hands vorbisfile the same damage, and
    // some damage makes it fault: the stream is not read again.
    if (!m_failed)
        ZT_LOG(2, "ogg: the stream cannot be decoded (error %d); it stops", error);
    m_failed = true;
}
