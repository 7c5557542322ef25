/*
 * Supplies what streams share on top of their virtual Read, Write, Seek and GetSize: reading
 * everything, copying between streams, length-prefixed strings and the seek arithmetic. Reads may
 * deliver less than asked, so ReadFully repeats them, and CopyFrom passes on each piece as it
 * arrives. Failures are logged or show in the returned count; nothing here throws on purpose.
 */
#include "sources/win32/stream.h"

#include <algorithm>
#include <memory>
#include <new>

#include "source/log.h"

namespace {

// Upper limit of the scratch buffer, 1 MiB, so copying a large stream does not need memory for all
// of it.
const uint32_t kCopyChunk = 0x100000;

} // namespace

char* cStream::ReadAll() {
    uint32_t size = GetSize();
    // An empty stream still gets one byte, so null means only that allocation failed. The trailing
    // parentheses zero the buffer, which covers bytes a short read leaves out.
    char* buffer = new (std::nothrow) char[size == 0 ? 1 : size]();
    if (!buffer) {
        ZT_LOG(2, "Out of memory reading a stream of %u bytes", size);
        return nullptr;
    }
    Seek(0, kStreamBegin);
    ReadFully(*this, buffer, size);
    return buffer;
}

uint32_t ReadFully(cStream& stream, void* buffer, uint32_t n) {
    char* bytes = static_cast<char*>(buffer);
    uint32_t done = 0;
    while (done < n) {
        uint32_t got = stream.Read(bytes + done, n - done);
        // A read of 0 bytes has to end the loop, since a stream that ends early would otherwise
        // keep it running forever.
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

uint32_t cStream::CopyFrom(cStream& source, uint32_t n) {
    if (n == 0 || &source == this)
        return 0;
    uint32_t count;
    if (n == kWhole) {
        count = source.GetSize();
        source.Seek(0, kStreamBegin);
    } else {
        count = std::min(n, source.GetBytesLeft());
    }
    if (count == 0)
        return 0;
    uint32_t chunk = std::min(count, kCopyChunk);
    std::unique_ptr<char[]> scratch(new (std::nothrow) char[chunk]);
    if (!scratch) {
        ZT_LOG(2, "Out of memory copying %u bytes", count);
        return 0;
    }
    uint32_t copied = 0;
    while (count != 0) {
        uint32_t got = source.Read(scratch.get(), chunk);
        if (got == 0)
            break;
        uint32_t written = Write(scratch.get(), got);
        copied += written;
        if (written != got) // full disk or a read-only stream: stop instead of dropping bytes silently
            break;
        count -= got;
        // Shrinks the last request so that no byte past the count is taken from the source: 2.5
        // MiB goes as 1, 1 and 0.5 MiB when the reads are full.
        chunk = std::min(count, chunk);
    }
    return copied;
}

uint32_t cStream::GetBytesLeft() {
    uint32_t size = GetSize();
    uint32_t position = GetPosition();
    // A position past the end would make the unsigned subtraction wrap to a huge count.
    return position < size ? size - position : 0;
}

// The returned count leaves out the 4 length bytes, and 0 can mean an empty string or a rejected
// length, so callers that care must pass ok.
uint32_t ReadString(cStream& stream, std::string& text, bool* ok) {
    if (ok)
        *ok = false;
    unsigned char countBytes[4] = {};
    uint32_t got = stream.Read(countBytes, 4);
    if (got < 4) {
        ZT_LOG(2, "String length cut off: %u of 4 bytes", got);
        return got;
    }
    // Assembled byte by byte, so the result does not depend on the machine's byte order: 04 01 00
    // 00 is 4 + 256 = 260.
    uint32_t count = uint32_t(countBytes[0]) | uint32_t(countBytes[1]) << 8 | uint32_t(countBytes[2]) << 16 |
                     uint32_t(countBytes[3]) << 24;
    uint32_t left = stream.GetBytesLeft();
    // Checked before allocating, so a damaged length cannot request gigabytes.
    if (count > left) {
        ZT_LOG(2, "String length %u exceeds the %u bytes left", count, left);
        return 0;
    }
    std::string read(count, '\0');
    got = count ? stream.Read(&read[0], count) : 0;
    if (got != count) {
        ZT_LOG(2, "String cut off: %u of %u bytes", got, count);
        return got;
    }
    // Swapped in only after a complete read, which leaves the caller's text untouched on every
    // earlier return.
    text.swap(read);
    if (ok)
        *ok = true;
    return got;
}

uint32_t WriteString(cStream& stream, const std::string& text) {
    if (text.size() > 0xFFFFFFFFu) {
        ZT_LOG(2, "String of %zu bytes is too long to store", text.size());
        return 0;
    }
    uint32_t count = static_cast<uint32_t>(text.size());
    unsigned char countBytes[4] = {static_cast<unsigned char>(count), static_cast<unsigned char>(count >> 8),
                                   static_cast<unsigned char>(count >> 16),
                                   static_cast<unsigned char>(count >> 24)};
    // The text follows only if its length was stored whole. An empty text returns 4, the length
    // bytes alone.
    uint32_t written = stream.Write(countBytes, 4);
    if (written == 4 && count != 0)
        written = stream.Write(text.data(), count);
    return written;
}

uint32_t ClampedSeekTarget(uint32_t position, uint32_t size, int32_t offset, int origin) {
    // Computed in 64 bits so the sum cannot overflow before clamping. With size 100 and position
    // 40, -50 from the current position gives -10 and ends at 0; +5 from the end gives 105 and
    // ends at 100.
    int64_t target = position;
    if (origin == kStreamBegin)
        target = offset;
    else if (origin == kStreamCurrent)
        target = int64_t(position) + offset;
    else if (origin == kStreamEnd)
        target = int64_t(size) + offset;
    return static_cast<uint32_t>(std::clamp<int64_t>(target, 0, size));
}
