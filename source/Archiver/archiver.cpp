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

bool MakeOutput(cMemoryStream& output, uint32_t unpacked) {
    output.SetSize(unpacked);
    if (output.GetSize() == unpacked)
        return true;
    ZT_LOG(2, "zlib uncompression failed");
    return false;
}

// A recorded size larger than the stream leaves no zero tail behind.
bool Finish(cMemoryStream& output, bool ok, uLong produced) {
    if (!ok) {
        ZT_LOG(2, "zlib uncompression failed");
        output.SetSize(0);
        return false;
    }
    output.SetSize(static_cast<uint32_t>(produced));
    output.Seek(0, kStreamBegin);
    return true;
}

// Packed bytes are read in pieces of this size, each unpacked while it is still in the cache.
const uint32_t kInflatePiece = 64 << 10;

// A block of any other stream (an archive entry): its packed bytes are read piece by piece straight into
// the buffer zlib unpacks from, without first gathering the whole block. Fails where uncompress would:
// a damaged or cut stream, or more bytes than recorded.
bool DecompressPieces(cStream& input, cMemoryStream& output) {
    const uint32_t size = input.GetSize();
    char header[kZlibHeader];
    input.Seek(0, kStreamBegin);
    if (size < kZlibHeader || ReadFully(input, header, kZlibHeader) != kZlibHeader) {
        input.Seek(0, kStreamBegin);
        return false;
    }
    const uint32_t unpacked = ReadU32(header);
    uint32_t left = size - kZlibHeader;
    if (!SizeFits(unpacked, left) || !MakeOutput(output, unpacked)) {
        input.Seek(0, kStreamBegin);
        return false;
    }
    z_stream stream;
    std::memset(&stream, 0, sizeof stream);
    bool ok = inflateInit(&stream) == Z_OK;
    // zlib needs somewhere to write even when nothing may come out.
    Bytef none = 0;
    stream.next_out = unpacked ? reinterpret_cast<Bytef*>(output.GetBuffer()) : &none;
    stream.avail_out = unpacked ? unpacked : 1;
    std::unique_ptr<char[]> piece;
    bool cut = false;
    while (ok) {
        if (stream.avail_in == 0 && left > 0) {
            if (!piece)
                piece.reset(new char[kInflatePiece]);
            const uint32_t want = std::min(left, kInflatePiece);
            const uint32_t got = ReadFully(input, piece.get(), want);
            // A stream that delivers less than it announced: the block cannot be read.
            if (got != want) {
                cut = true;
                ok = false;
                break;
            }
            left -= got;
            stream.next_in = reinterpret_cast<Bytef*>(piece.get());
            stream.avail_in = got;
        }
        const int result = inflate(&stream, Z_NO_FLUSH);
        if (result == Z_STREAM_END)
            break;
        ok = result == Z_OK;
    }
    const uLong produced = stream.total_out;
    inflateEnd(&stream);
    input.Seek(0, kStreamBegin);
    ok = ok && produced <= unpacked;
    if (cut) {
        output.SetSize(0);
        return false;
    }
    return Finish(output, ok, produced);
}

} // namespace

bool cZlibArchiver::Decompress(cStream& input, cMemoryStream& output) {
    cMemoryStream* memory = dynamic_cast<cMemoryStream*>(&input);
    if (!memory)
        return DecompressPieces(input, output);
    const char* bytes = memory->GetBuffer();
    const uint32_t size = memory->GetSize();
    if (size < kZlibHeader)
        return false;
    const uint32_t unpacked = ReadU32(bytes);
    const uint32_t packed = size - kZlibHeader;
    if (!SizeFits(unpacked, packed) || !MakeOutput(output, unpacked))
        return false;
    uLongf produced = unpacked;
    int result = uncompress(reinterpret_cast<Bytef*>(output.GetBuffer()), &produced,
                            reinterpret_cast<const Bytef*>(bytes + kZlibHeader), packed);
    return Finish(output, result == Z_OK, produced);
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
