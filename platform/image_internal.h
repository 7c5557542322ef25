/*
 * Decoding runs through a bounds-checked cursor over the file's bytes, then through colour helpers
 * that turn raw pixels into a packed ARGB number, which StoreArgb writes out byte by byte. The
 * cursor remembers a failed read, so a caller can read a whole header and test Ok once at the end.
 * Channel masks are prepared once for a picture and then applied to each pixel.
 */
#pragma once
// What the image files' readers share. Internal to platform/.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/image.h"

namespace platform::image {

// Little-endian reads that never pass the end: past it they yield 0 and leave ok false.
class cByteReader {
public:
    // The reader keeps only the pointer, so the bytes must outlive it.
    cByteReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    uint8_t U8() { return Has(1) ? m_data[m_pos++] : 0; }
    uint16_t U16() {
        if (!Has(2))
            return 0;
        uint16_t v = static_cast<uint16_t>(m_data[m_pos] | m_data[m_pos + 1] << 8);
        m_pos += 2;
        return v;
    }
    uint32_t U32() {
        if (!Has(4))
            return 0;
        uint32_t v = m_data[m_pos] | m_data[m_pos + 1] << 8 | m_data[m_pos + 2] << 16 |
                     uint32_t(m_data[m_pos + 3]) << 24;
        m_pos += 4;
        return v;
    }
    bool Skip(size_t n) {
        if (!Has(n))
            return false;
        m_pos += n;
        return true;
    }
    // The position just past the last byte is allowed, with nothing left to read there.
    bool Seek(size_t pos) {
        if (pos > m_size) {
            m_ok = false;
            return false;
        }
        m_pos = pos;
        return true;
    }
    // Even a mere question that fails clears Ok for good. m_pos never exceeds m_size, so the
    // subtraction cannot wrap.
    bool Has(size_t n) {
        if (n > m_size - m_pos) {
            m_ok = false;
            return false;
        }
        return true;
    }
    const uint8_t* Here() const { return m_data + m_pos; }
    size_t Left() const { return m_size - m_pos; }
    size_t Pos() const { return m_pos; }
    bool Ok() const { return m_ok; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
    bool m_ok = true;
};

// Nothing is masked off, so each channel must already be within 0 to 255 or it spills into its
// neighbour.
inline uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    return a << 24 | r << 16 | g << 8 | b;
}

// A channel under a bit mask, scaled to 8 bits; missing channels read as `absent`.
struct sMaskChannel {
    uint32_t mask = 0, shift = 0, max = 0;
    explicit sMaskChannel(uint32_t m);
    uint32_t Read(uint32_t pixel, uint32_t absent) const {
        if (!mask)
            return absent;
        // Adding half of max rounds to the nearest value: 32 in a six-bit channel gives (32 * 255
        // + 31) / 63 = 130.
        return (((pixel & mask) >> shift) * 255 + max / 2) / max;
    }
};

// Writes one ARGB pixel into A8R8G8B8 pixels.
inline void StoreArgb(uint8_t* p, uint32_t argb) {
    p[0] = static_cast<uint8_t>(argb);
    p[1] = static_cast<uint8_t>(argb >> 8);
    p[2] = static_cast<uint8_t>(argb >> 16);
    p[3] = static_cast<uint8_t>(argb >> 24);
}

bool CheckSize(uint32_t width, uint32_t height, std::string& error);

bool ProbeBmp(const uint8_t* data, size_t size, sImageInfo& info, std::string& error);
bool DecodeBmp(const uint8_t* data, size_t size, sImage& image, std::string& error);
bool ProbeTga(const uint8_t* data, size_t size, sImageInfo& info, std::string& error);
bool DecodeTga(const uint8_t* data, size_t size, sImage& image, std::string& error);
bool ProbeDds(const uint8_t* data, size_t size, sImageInfo& info, std::string& error);
bool DecodeDds(const uint8_t* data, size_t size, sImage& image, std::string& error);
bool ProbePng(const uint8_t* data, size_t size, sImageInfo& info, std::string& error);
bool DecodePng(const uint8_t* data, size_t size, sImage& image, std::string& error);
bool ProbeJpeg(const uint8_t* data, size_t size, sImageInfo& info, std::string& error);
bool DecodeJpeg(const uint8_t* data, size_t size, sImage& image, std::string& error);

} // namespace platform::image
