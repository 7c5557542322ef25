/*
 * Encodes a whole buffer in memory: three header packets, then the samples in chunks, pass through
 * libvorbis and an Ogg stream into pages appended to the returned string, with all encoder state
 * local to the call.
 */
#pragma once
// Ogg Vorbis encoding with libvorbisenc, for the sound maker and for tests that need Ogg fixtures. The
// stream's serial number is given, so the same samples give the same bytes.

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <string>
#include <vector>

namespace content {

// Interleaved samples (-1..1) of `channels` channels at `rate` Hz, at the VBR quality (-0.1..1); empty when
// the encoder refuses the settings.
inline std::string EncodeVorbis(int channels, int rate, const std::vector<float>& samples, float quality,
                                int serial) {
    std::string out;
    vorbis_info info;
    vorbis_info_init(&info);
    // The channel check comes first because the count later divides the sample total. Only info is
    // set up at this point, so only it is cleared.
    if (channels < 1 || vorbis_encode_init_vbr(&info, channels, rate, quality) != 0) {
        vorbis_info_clear(&info);
        return out;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, serial);

    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    ogg_page page;
    // A page points into memory the stream owns, so its bytes are copied before the next call on
    // the stream.
    auto writePage = [&out](const ogg_page& p) {
        out.append(reinterpret_cast<const char*>(p.header), size_t(p.header_len));
        out.append(reinterpret_cast<const char*>(p.body), size_t(p.body_len));
    };
    // Flushing forces the headers out without waiting for a full page, so audio starts on a fresh
    // page, as Vorbis in Ogg requires.
    while (ogg_stream_flush(&stream, &page))
        writePage(page);

    // The division drops an incomplete last frame: 5 stereo samples give 2 frames.
    const size_t frames = samples.size() / size_t(channels);
    size_t done = 0;
    bool ended = false;
    while (!ended) {
        size_t chunk = std::min<size_t>(4096, frames - done);
        if (chunk == 0) {
            // Writing zero frames marks the end of input; 5000 frames go in as 4096, 904, then 0.
            vorbis_analysis_wrote(&dsp, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&dsp, int(chunk));
            for (size_t i = 0; i < chunk; ++i)
                for (int c = 0; c < channels; ++c)
                    buffer[c][i] = samples[(done + i) * size_t(channels) + size_t(c)];
            vorbis_analysis_wrote(&dsp, int(chunk));
            done += chunk;
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page)) {
                    writePage(page);
                    if (ogg_page_eos(&page))
                        ended = true;
                }
            }
        }
        // Ends the loop even if no page carried the end-of-stream mark, after writing what the
        // stream still holds.
        if (chunk == 0 && !ended) {
            while (ogg_stream_flush(&stream, &page))
                writePage(page);
            ended = true;
        }
    }
    // Teardown runs in reverse order of setup, since dsp refers to info until it is cleared.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

} // namespace content
