// Ogg Vorbis sounds: any bytes are refused or give a decoder that plays, once and looped, without fault.
// Every Ogg page carries a checksum of its bytes, and a mutated page fails it before the decoder sees
// anything: the custom mutator sets the checksum of every page again after each mutation.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include <ogg/ogg.h>

#include "fuzz/sound_decode.h"
#include "source/dsound/ogg_decoder.h"

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize) __attribute__((weak));

namespace {

// Recomputes the checksum of every whole page found from the start, page after page.
void SetPageChecksums(uint8_t* data, size_t size) {
    const size_t kHeader = 27;
    size_t at = 0;
    while (at + kHeader <= size && std::memcmp(data + at, "OggS", 4) == 0) {
        size_t segments = data[at + 26];
        if (at + kHeader + segments > size)
            return;
        size_t body = 0;
        for (size_t i = 0; i < segments; ++i)
            body += data[at + kHeader + i];
        size_t headerLength = kHeader + segments;
        if (at + headerLength + body > size)
            return;
        ogg_page page;
        page.header = data + at;
        page.header_len = static_cast<long>(headerLength);
        page.body = data + at + headerLength;
        page.body_len = static_cast<long>(body);
        ogg_page_checksum_set(&page);
        at += headerLength + body;
    }
}

} // namespace

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int) {
    size = LLVMFuzzerMutate(data, size, maxSize);
    SetPageChecksums(data, size);
    return size;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ProbeAndPlay(&ProbeOgg, data, size);
    return 0;
}
