#include "source/Archiver/archiver.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "source/log.h"
#include "sources/win32/memory_stream.h"

namespace {

const uint32_t kZlibHeader = 4;
// Room beyond the unpacked size that the packed form may use.
const uint32_t kZlibSlack = 1000;

uint32_t ReadU32(const char* bytes) {
    const unsigned char* b = reinterpret_cast<const unsigned char*>(bytes);
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

void WriteU32(char* bytes, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<char>(value >> (8 * i));
}

// The whole input as one block of bytes: a memory stream's own buffer, or a copy in the scratch stream.
bool GetWholeInput(cStream& input, cMemoryStream& scratch, const char*& bytes, uint32_t& size) {
    if (cMemoryStream* memory = dynamic_cast<cMemoryStream*>(&input)) {
        bytes = memory->GetBuffer();
        size = memory->GetSize();
        return true;
    }
    uint32_t expected = input.GetSize();
    if (!scratch.LoadFromStream(input) || scratch.GetSize() != expected)
        return false;
    bytes = scratch.GetBuffer();
    size = scratch.GetSize();
    return true;
}

// Appends the whole source to the output; false when not every byte arrived.
bool CopyWhole(cStream& output, cStream& source) {
    uint32_t size = source.GetSize();
    if (size == 0)
        return true;
    return output.CopyFrom(source, cStream::kWhole) == size;
}

} // namespace

const char* const cZlibArchiver::kName = "Zlib";

bool cZlibArchiver::Compress(cStream& input, cMemoryStream& output) {
    cMemoryStream scratch;
    const char* bytes = nullptr;
    uint32_t size = 0;
    if (!GetWholeInput(input, scratch, bytes, size)) {
        ZT_LOG(2, "zlib compression failed");
        return false;
    }
    if (size > 0xFFFFFFFFu - kZlibSlack) {
        ZT_LOG(2, "zlib compression failed");
        return false;
    }
    output.SetSize(size + kZlibSlack);
    if (output.GetSize() != size + kZlibSlack) {
        ZT_LOG(2, "zlib compression failed");
        return false;
    }
    WriteU32(output.GetBuffer(), size);
    uLongf packed = size + kZlibSlack - kZlibHeader;
    int result = compress(reinterpret_cast<Bytef*>(output.GetBuffer() + kZlibHeader), &packed,
                          reinterpret_cast<const Bytef*>(bytes ? bytes : ""), size);
    if (result != Z_OK) {
        // Data that does not shrink simply stays raw; only a real failure is worth a line.
        if (result != Z_BUF_ERROR)
            ZT_LOG(2, "zlib compression failed");
        return false;
    }
    output.SetSize(kZlibHeader + static_cast<uint32_t>(packed));
    output.Seek(0, kStreamBegin);
    return true;
}

namespace {

// The recorded size comes from the file: never allocate more than the stream could produce.
bool SizeFits(uint32_t unpacked, uint32_t packed) {
    if (uint64_t(unpacked) <= uint64_t(packed) * cZlibArchiver::kMaxRatio)
        return true;
    ZT_LOG(2, "zlib uncompression failed: %u bytes claimed from %u packed bytes", unpacked, packed);
    return false;
}

// Packed bytes are read in pieces of this size: a block of usual size comes in one read.
const uint32_t kInflatePiece = 1 << 20;

// The bytes of a packed block, its header first: a memory stream's own buffer at once, or any other stream
// (an archive entry) read piece by piece straight into the buffer zlib unpacks from, the header together
// with the first piece, so that a block of usual size costs one read.
class cPackedSource {
public:
    cPackedSource(const char* bytes, uint32_t size) : m_bytes(bytes), m_left(size) {}
    cPackedSource(cStream& stream, uint32_t size) : m_stream(&stream), m_left(size) {}

    // Takes the header, the unpacked size; false when the block is shorter than its header.
    bool ReadHeader(uint32_t& unpacked) {
        if (m_left < kZlibHeader)
            return false;
        if (!m_stream) {
            unpacked = ReadU32(m_bytes);
            m_bytes += kZlibHeader;
            m_left -= kZlibHeader;
            return true;
        }
        const uint32_t want = std::min(m_left, kInflatePiece);
        m_piece.reset(new char[want]);
        if (ReadFully(*m_stream, m_piece.get(), want) != want)
            return false;
        unpacked = ReadU32(m_piece.get());
        m_left -= want;
        m_ready = want - kZlibHeader;
        return true;
    }

    // Refills zlib's input when it is used up; false when a stream delivers less than it announced.
    bool Feed(z_stream& z) {
        if (z.avail_in > 0)
            return true;
        if (m_ready > 0) {
            z.next_in = reinterpret_cast<Bytef*>(m_piece.get() + kZlibHeader);
            z.avail_in = m_ready;
            m_ready = 0;
            return true;
        }
        if (m_left == 0)
            return true;
        if (!m_stream) {
            z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(m_bytes));
            z.avail_in = m_left;
            m_left = 0;
            return true;
        }
        const uint32_t want = std::min(m_left, kInflatePiece);
        if (ReadFully(*m_stream, m_piece.get(), want) != want)
            return false;
        m_left -= want;
        z.next_in = reinterpret_cast<Bytef*>(m_piece.get());
        z.avail_in = want;
        return true;
    }

private:
    const char* m_bytes = nullptr;
    cStream* m_stream = nullptr;
    uint32_t m_left;
    // The packed bytes of the first piece waiting behind the header.
    uint32_t m_ready = 0;
    std::unique_ptr<char[]> m_piece;
};

// Unpacks a block whose header claims `unpacked` bytes. The claim is bounded by what the packed bytes could
// produce, so the output takes its final size at once and the stream writes each byte in place, none cleared
// or copied first; a false claim costs address space that is never touched, and fails: a stream that ends
// short of the claim or runs past it is damaged. The output ends empty on failure.
bool Inflate(cPackedSource& source, uint32_t packed, uint32_t unpacked, cMemoryStream& output) {
    output.SetSize(0);
    output.Seek(0, kStreamBegin);
    if (!SizeFits(unpacked, packed))
        return false;
    z_stream z;
    std::memset(&z, 0, sizeof z);
    if (inflateInit(&z) != Z_OK) {
        ZT_LOG(2, "zlib uncompression failed");
        return false;
    }
    char* room = unpacked > 0 ? output.SetSizeForOverwrite(unpacked) : nullptr;
    if (unpacked > 0 && !room) {
        inflateEnd(&z);
        ZT_LOG(2, "zlib uncompression failed: no memory for %u bytes", unpacked);
        return false;
    }
    z.next_out = reinterpret_cast<Bytef*>(room);
    z.avail_out = unpacked;
    Bytef past = 0; // where a byte beyond the claim would land
    bool ok = true, cut = false, ended = false, over = false;
    while (ok) {
        if (!source.Feed(z)) {
            cut = true;
            break;
        }
        if (z.avail_out == 0) {
            if (z.next_out == &past + 1) {
                ok = false;
                over = true;
                break;
            }
            z.next_out = &past;
            z.avail_out = 1;
        }
        const int result = inflate(&z, Z_NO_FLUSH);
        if (result == Z_STREAM_END) {
            ended = true;
            break;
        }
        ok = result == Z_OK;
    }
    const uLong produced = z.total_out;
    inflateEnd(&z);
    if (cut) {
        output.SetSize(0);
        return false;
    }
    if (!ok || !ended || produced != unpacked) {
        if (ok && ended)
            ZT_LOG(2, "zlib uncompression failed: %lu bytes where %u were claimed", static_cast<unsigned long>(produced),
                   unpacked);
        else if (over)
            ZT_LOG(2, "zlib uncompression failed: more bytes than the %u claimed", unpacked);
        else
            ZT_LOG(2, "zlib uncompression failed");
        output.SetSize(0);
        return false;
    }
    output.Seek(0, kStreamBegin);
    return true;
}

} // namespace

bool cZlibArchiver::Decompress(cStream& input, cMemoryStream& output) {
    cMemoryStream* memory = dynamic_cast<cMemoryStream*>(&input);
    const uint32_t size = input.GetSize();
    if (!memory)
        input.Seek(0, kStreamBegin);
    cPackedSource source = memory ? cPackedSource(memory->GetBuffer(), size) : cPackedSource(input, size);
    uint32_t unpacked = 0;
    const bool ok = source.ReadHeader(unpacked) && Inflate(source, size - kZlibHeader, unpacked, output);
    if (!memory)
        input.Seek(0, kStreamBegin);
    return ok;
}

bool cZlibArchiver::GetUnpackedSize(cStream& input, uint32_t& size) {
    char header[kZlibHeader];
    const uint32_t at = input.GetPosition();
    input.Seek(0, kStreamBegin);
    const bool whole = ReadFully(input, header, kZlibHeader) == kZlibHeader;
    input.Seek(static_cast<int32_t>(at), kStreamBegin);
    if (!whole)
        return false;
    size = ReadU32(header);
    return true;
}

cArchiverManager::cArchiverManager() {
    Register(cSharedPtr<cArchiver>(new cZlibArchiver()));
}

bool cArchiverManager::Register(const cSharedPtr<cArchiver>& archiver) {
    if (!archiver)
        return false;
    std::string name = archiver->GetName();
    if (m_archivers.empty())
        m_defaultName = name;
    m_archivers[name] = archiver;
    return true;
}

void cArchiverManager::GetMethodNames(std::vector<std::string>& names) const {
    names.push_back(std::string());
    for (const auto& entry : m_archivers)
        names.push_back(entry.first);
}

cSharedPtr<cArchiver> cArchiverManager::Find(const std::string& name) const {
    auto found = m_archivers.find(name);
    return found == m_archivers.end() ? cSharedPtr<cArchiver>() : found->second;
}

bool cArchiverManager::Pack(cStream& input, cStream& output, int mode, std::string& method) {
    method.clear();
    if (mode == kPackDefault) {
        cSharedPtr<cArchiver> archiver = Find(m_defaultName);
        cMemoryStream packed;
        if (archiver && archiver->Compress(input, packed)) {
            method = m_defaultName;
            return CopyWhole(output, packed);
        }
        return CopyWhole(output, input);
    }
    if (mode == kPackSmallest) {
        cMemoryStream best;
        bool raw = true;
        uint32_t bestSize = input.GetSize();
        for (const auto& entry : m_archivers) {
            cMemoryStream packed;
            if (entry.second->Compress(input, packed) && packed.GetSize() < bestSize) {
                bestSize = packed.GetSize();
                best.SetSize(0);
                best.Seek(0, kStreamBegin);
                if (!CopyWhole(best, packed))
                    return false;
                method = entry.first;
                raw = false;
            }
        }
        return raw ? CopyWhole(output, input) : CopyWhole(output, best);
    }
    return CopyWhole(output, input);
}

bool cArchiverManager::GetUnpackedSize(cStream& input, const std::string& method, uint32_t& size) const {
    if (method.empty()) {
        size = input.GetSize();
        return true;
    }
    cSharedPtr<cArchiver> archiver = Find(method);
    return archiver && archiver->GetUnpackedSize(input, size);
}

bool cArchiverManager::Unpack(cStream& input, cStream& output, const std::string& method) {
    if (method.empty())
        return CopyWhole(output, input);
    cSharedPtr<cArchiver> archiver = Find(method);
    if (!archiver) {
        ZT_LOG(2, "archiver method not found ");
        return false;
    }
    // An empty memory output takes the unpacked bytes directly, saving one copy of every loaded block.
    cMemoryStream* memory = dynamic_cast<cMemoryStream*>(&output);
    if (memory && memory->GetSize() == 0)
        return archiver->Decompress(input, *memory);
    cMemoryStream unpacked;
    if (!archiver->Decompress(input, unpacked))
        return false;
    return CopyWhole(output, unpacked);
}
