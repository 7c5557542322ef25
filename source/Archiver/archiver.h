#pragma once
// Pack methods: the named ways in which an archive stores a block, and the process-wide table of them.
// A block is stored raw (method name "") or packed by one registered method; the reader finds the
// method by the name recorded beside the block.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "source/shared_ptr.h"
#include "source/singleton.h"

class cStream;
class cMemoryStream;

class cArchiver {
public:
    virtual const char* GetName() = 0;
    virtual ~cArchiver() = default;
    // Both read the whole input from its start and replace the output's content. False on failure; the
    // output's content is then meaningless.
    virtual bool Compress(cStream& input, cMemoryStream& output) = 0;
    virtual bool Decompress(cStream& input, cMemoryStream& output) = 0;
    // The size the block claims once unpacked, read without unpacking it (a caller may refuse a block too
    // large before it costs memory); false when the method cannot tell.
    virtual bool GetUnpackedSize(cStream& /*input*/, uint32_t& /*size*/) { return false; }
};

// "Zlib": the unpacked size as a 32-bit little-endian number, then a zlib stream of the bytes.
class cZlibArchiver : public cArchiver {
public:
    static const char* const kName;
    // zlib cannot expand a block more than this, so a larger recorded size is a damaged block.
    static const uint32_t kMaxRatio = 1032;

    const char* GetName() override { return kName; }
    // Fails without a log line when the packed form would not fit in the unpacked size plus 996 bytes
    // (incompressible data): the caller then stores the block raw.
    bool Compress(cStream& input, cMemoryStream& output) override;
    bool Decompress(cStream& input, cMemoryStream& output) override;
    // The header's claim; false for a block shorter than its header.
    bool GetUnpackedSize(cStream& input, uint32_t& size) override;
};

// The mode argument of cArchiverManager::Pack.
enum ePackMode : int {
    kPackDefault = 0,  // the default method ("Zlib"), raw when it fails
    kPackSmallest = 1, // the smallest of raw and every method; a tie keeps the earlier
    kPackRaw = 2,      // stored raw (so is any other value)
};

class cArchiverManager : public Singletone<cArchiverManager> {
public:
    // Registers "Zlib", which becomes the default method.
    cArchiverManager();

    // The first method registered becomes the default; a method of a known name replaces the old one.
    bool Register(const cSharedPtr<cArchiver>& archiver);
    // Appends "" (raw) and then every method name in ascending byte order.
    void GetMethodNames(std::vector<std::string>& names) const;
    const std::string& GetDefaultName() const { return m_defaultName; }
    // Null when no method has the name.
    cSharedPtr<cArchiver> Find(const std::string& name) const;

    // Appends the whole input, packed by the mode, to the output; method receives the method used ("" for
    // raw). False only when the output did not take every byte.
    bool Pack(cStream& input, cStream& output, int mode, std::string& method);
    // Appends the whole input, unpacked with the named method, to the output. False for an unknown
    // method (logged), a failed unpacking or an output that did not take every byte.
    bool Unpack(cStream& input, cStream& output, const std::string& method);
    // The size the input takes unpacked with the named method (a raw block's own size), without unpacking
    // it; false for an unknown method or one that cannot tell.
    bool GetUnpackedSize(cStream& input, const std::string& method, uint32_t& size) const;

private:
    std::map<std::string, cSharedPtr<cArchiver>> m_archivers;
    std::string m_defaultName;
};
