/*
 * Fills a group with resources from a folder tree or a packed archive, and writes a group back out
 * as such an archive. Load decides which source applies; both ways end in Add, which takes
 * ownership and registers the resource. Mounting checks the directory and entry table first and
 * reads no data blocks: each resource gets a slice of the open archive and reads it when it loads.
 * The archive stream and its lock must therefore outlive the resources. SaveArchive writes the
 * layout that MountArchive reads, so the two must change together.
 */
#include "source/resource/resource_group.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/files.h"
#include "source/Archiver/archiver.h"
#include "source/log.h"
#include "source/resource/archive_slice.h"
#include "source/resource/resource_manager.h"
#include "sources/win32/file_stream.h"
#include "sources/win32/file_system.h"
#include "sources/win32/memory_stream.h"

namespace {

const char kGroupMagic[4] = {'R', 'D', 'F', 'Z'};
// Five 4-byte fields; the offsets used in WritePackEntries and ReadPackEntries must add up to
// this.
const uint32_t kEntrySize = 20;

uint32_t GetU32(const unsigned char* b) {
    // Building the value byte by byte makes it independent of the host's byte order and of
    // alignment: 2C 01 00 00 gives 44 + 256 = 300.
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

void PutU32(unsigned char* b, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        b[i] = static_cast<unsigned char>(value >> (8 * i));
}

bool WriteU32(cStream& stream, uint32_t value) {
    unsigned char bytes[4];
    PutU32(bytes, value);
    return stream.Write(bytes, 4) == 4;
}

bool WriteText(cStream& stream, const std::string& text) {
    if (!WriteU32(stream, static_cast<uint32_t>(text.size())))
        return false;
    return text.empty() || stream.Write(text.data(), static_cast<uint32_t>(text.size())) == text.size();
}

// Reads exactly n bytes or reports failure.
bool ReadExact(cStream& stream, void* buffer, uint32_t n) {
    // A request for nothing succeeds without touching the stream, so empty strings and empty
    // tables pass.
    return n == 0 || stream.Read(buffer, n) == n;
}

bool ReadU32(cStream& stream, uint32_t& value) {
    unsigned char bytes[4];
    if (!ReadExact(stream, bytes, 4))
        return false;
    value = GetU32(bytes);
    return true;
}

// Bounded reading of the unpacked directory.
class cDirectoryReader {
public:
    cDirectoryReader(const char* bytes, uint32_t size)
        : m_bytes(reinterpret_cast<const unsigned char*>(bytes)), m_size(size) {}

    // A count, then that many strings; the error names what was wrong.
    bool ReadTable(std::vector<std::string>& table, const char* what, std::string& error) {
        uint32_t count = 0;
        if (!ReadCount(count)) {
            error = std::string("the ") + what + " table is cut off";
            return false;
        }
        // Every string takes at least its 4-byte length: refuse counts the bytes cannot hold before
        // reserving anything.
        if (count > Left() / 4) {
            error = std::string("the ") + what + " table claims " + std::to_string(count) + " names";
            return false;
        }
        table.reserve(count);
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t length = 0;
            // ReadCount has already moved past the length field, so the length is compared with
            // the bytes that follow it. With 10 bytes left, a length of 6 just fits and 7 is
            // refused.
            if (!ReadCount(length) || length > Left()) {
                error = std::string("a name of the ") + what + " table runs past the directory";
                return false;
            }
            table.emplace_back(reinterpret_cast<const char*>(m_bytes + m_position), length);
            m_position += length;
        }
        return true;
    }

private:
    // Cannot wrap below zero, because m_position advances only after a check against this value
    // and so stays at or below m_size.
    uint32_t Left() const { return m_size - m_position; }
    bool ReadCount(uint32_t& value) {
        if (Left() < 4)
            return false;
        value = GetU32(m_bytes + m_position);
        m_position += 4;
        return true;
    }

    const unsigned char* m_bytes;
    uint32_t m_size;
    uint32_t m_position = 0;
};

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
    // Longer text is cut to 511 characters plus the terminator.
    char text[512];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    return text;
}

std::string Join(const std::string& folder, const std::string& name) {
    if (folder.empty())
        return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// Returns the text's place in the table, appending it when it is new. Map and table must grow
// together: adding "wall", "door", "wall" to empty ones returns 0, 1, 0 and leaves two strings.
uint32_t IndexOf(cNameMap<uint32_t>& index, std::vector<std::string>& table, const std::string& text) {
    auto found = index.find(text);
    if (found != index.end())
        return found->second;
    uint32_t at = static_cast<uint32_t>(table.size());
    table.push_back(text);
    index.emplace(text, at);
    return at;
}

} // namespace

std::string ToLower(const std::string& text) {
    std::string lower = text;
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

bool WritePackEntries(cStream& stream, const std::vector<sPackEntry>& entries) {
    // The count and the entries go out in a single write; three entries make 4 + 3 x 20 = 64
    // bytes.
    std::vector<unsigned char> bytes(4 + entries.size() * kEntrySize);
    PutU32(bytes.data(), static_cast<uint32_t>(entries.size()));
    unsigned char* at = bytes.data() + 4;
    for (const sPackEntry& entry : entries) {
        PutU32(at, entry.offset);
        PutU32(at + 4, entry.size);
        PutU32(at + 8, entry.type);
        PutU32(at + 12, entry.name);
        PutU32(at + 16, entry.method);
        at += kEntrySize;
    }
    return stream.Write(bytes.data(), static_cast<uint32_t>(bytes.size())) == bytes.size();
}

bool ReadPackEntries(cStream& stream, std::vector<sPackEntry>& entries) {
    uint32_t count = 0;
    // Dividing the remaining bytes avoids an overflowing product and bounds the allocation below:
    // with 100 bytes left, a count of 5 passes and 6 is refused.
    if (!ReadU32(stream, count) || count > stream.GetBytesLeft() / kEntrySize)
        return false;
    std::vector<unsigned char> bytes(size_t(count) * kEntrySize);
    if (!ReadExact(stream, bytes.data(), static_cast<uint32_t>(bytes.size())))
        return false;
    entries.resize(count);
    const unsigned char* at = bytes.data();
    for (sPackEntry& entry : entries) {
        entry.offset = GetU32(at);
        entry.size = GetU32(at + 4);
        entry.type = GetU32(at + 8);
        entry.name = GetU32(at + 12);
        entry.method = GetU32(at + 16);
        at += kEntrySize;
    }
    return true;
}

cResourceGroup::cResourceGroup(const std::string& name) : m_name(name) {
    Load(name);
}

cResourceGroup::~cResourceGroup() {
    // All resources leave the registries before the first one is deleted, so no registry lookup in
    // this loop meets a freed resource of the group. The archives go last because the resources'
    // slices read from them.
    for (cResource* resource : m_resources)
        resource->Unregister();
    for (cResource* resource : m_resources)
        delete resource;
    m_resources.clear();
    for (cStream* archive : m_archives)
        delete archive;
    m_archives.clear();
}

void cResourceGroup::Load(const std::string& path) {
    if (path.empty())
        return;
    // The path's last part is matched like a listing pattern, so "data" also finds "Data".
    sFileRecord split(path);
    std::string folder = split.folder;
    // A relative path is anchored at the current folder: "base/data" under "/game" is looked for
    // in "/game/base".
    if (path.empty() || path[0] != '/')
        folder = folder.empty() ? GetCurrentFolder() : Join(GetCurrentFolder(), folder);
    cDirectoryListing listing(path);
    // A matching file wins over a matching folder, and just the first match is mounted.
    if (!listing.GetFiles().empty()) {
        std::string file = Join(folder, listing.GetFiles().front().fullPath);
        cFileStream* archive = new cFileStream(file, 3, 2, 2);
        if (!archive->IsOpen()) {
            delete archive;
            ZT_LOG(2, "Resource group %s: cannot open the archive %s", m_name.c_str(), file.c_str());
            return;
        }
        // MountArchive owns the stream from here whatever it returns, so it must not be deleted
        // here.
        MountArchive(archive, file);
        return;
    }
    if (!listing.GetFolders().empty())
        ScanFolder(Join(folder, listing.GetFolders().front()));
}

bool cResourceGroup::MountArchive(cStream* file, const std::string& path) {
    if (!file)
        return false;
    file->Seek(0, kStreamBegin);
    std::string error;
    // Logs, closes the stream and yields false, so a check can return it directly. It may be used
    // only until the stream enters m_archives; after that the destructor deletes the stream, and a
    // second delete would follow.
    auto Damaged = [&](const std::string& what) {
        ZT_LOG(2, "Resource group %s: the archive %s is damaged (%s); nothing mounted from it",
               m_name.c_str(), path.c_str(), what.c_str());
        delete file;
        return false;
    };

    char magic[4] = {};
    if (!ReadExact(*file, magic, 4) || std::memcmp(magic, kGroupMagic, 4) != 0) {
        // Not ours to read: a warning, the group simply stays empty.
        ZT_LOG(1, "Resource group %s: %s is not an RDFZ archive", m_name.c_str(), path.c_str());
        delete file;
        return false;
    }
    uint32_t methodLength = 0;
    if (!ReadU32(*file, methodLength))
        return Damaged("cut off before the directory method");
    // Compared with the bytes really left before the string is allocated, so a damaged length
    // cannot demand a huge buffer. The directory size below gets the same check.
    if (methodLength > file->GetBytesLeft())
        return Damaged(Format("a directory method name of %u bytes", methodLength));
    std::string directoryMethod(methodLength, '\0');
    if (!ReadExact(*file, &directoryMethod[0], methodLength))
        return Damaged("cut off in the directory method");
    uint32_t directorySize = 0;
    if (!ReadU32(*file, directorySize))
        return Damaged("cut off before the directory size");
    if (directorySize > file->GetBytesLeft())
        return Damaged(Format("a directory of %u bytes runs past the end of the file", directorySize));
    cMemoryStream packedDirectory;
    packedDirectory.SetSize(directorySize);
    // The size is read back first, because the read below writes directly into the buffer and
    // needs it to have grown to the full length.
    if (packedDirectory.GetSize() != directorySize ||
        !ReadExact(*file, packedDirectory.GetBuffer(), directorySize))
        return Damaged("cut off in the directory");
    cMemoryStream directory;
    if (!cArchiverManager::Instance()->Unpack(packedDirectory, directory, directoryMethod))
        return Damaged("the directory cannot be unpacked");

    std::vector<std::string> methods, types, names;
    // The reader points into the directory's buffer, which must stay unchanged while the tables
    // are read; the strings themselves are copied out. The tables follow each other without
    // markers, so their order must match the one SaveArchive writes.
    cDirectoryReader reader(directory.GetBuffer(), directory.GetSize());
    if (!reader.ReadTable(methods, "method", error) || !reader.ReadTable(types, "type", error) ||
        !reader.ReadTable(names, "name", error))
        return Damaged(error);

    std::vector<sPackEntry> entries;
    // The entry table is not packed: it is read from the file itself, right after the directory
    // block.
    if (!ReadPackEntries(*file, entries))
        return Damaged("the entry table is cut off or claims more entries than the file holds");
    // One bad entry costs only itself: the others still mount.
    const uint64_t fileSize = file->GetSize();
    const uint32_t kListed = 10; // a damaged table may hold millions of bad entries: list a few
    std::vector<bool> skipped(entries.size(), false);
    uint32_t badIndices = 0, pastEnd = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        const sPackEntry& entry = entries[i];
        // The sum is taken in 64 bits: offset 4294967290 plus size 10 is 4294967300, but would
        // wrap to 4 in 32 bits and pass. The size limit keeps a slice's advance within the signed
        // 32-bit seek in cArchiveSlice::Read.
        if (uint64_t(entry.offset) + entry.size > fileSize || entry.size > 0x7FFFFFFFu) {
            skipped[i] = true;
            if (++pastEnd <= kListed)
                ZT_LOG(2, "Resource group %s: entry %zu of the archive %s (%u bytes at %u) lies past the end "
                          "of the file; it is skipped",
                       m_name.c_str(), i, path.c_str(), entry.size, entry.offset);
        } else if (entry.type >= types.size() || entry.name >= names.size() || entry.method >= methods.size()) {
            // Skipping here is what lets the mounting loop below index the three tables without
            // checks of its own.
            skipped[i] = true;
            ++badIndices;
        }
    }
    // The first ten were listed one by one, so 25 such entries give ten lines and then one line
    // reporting 15 further.
    if (pastEnd > kListed)
        ZT_LOG(2, "Resource group %s: %u further entries of the archive %s lie past the end of the file; they "
                  "are skipped",
               m_name.c_str(), pastEnd - kListed, path.c_str());
    if (badIndices)
        ZT_LOG(2,
               "Resource group %s: %u entries of the archive %s name types, names or methods it lacks; "
               "they are skipped",
               m_name.c_str(), badIndices, path.c_str());

    // Kept open for the group's life: its resources read from it whenever they load.
    m_archives.push_back(file);
    cResourceManager* manager = cResourceManager::Instance();
    for (size_t i = 0; i < entries.size(); ++i) {
        if (skipped[i])
            continue;
        const sPackEntry& entry = entries[i];
        // The slice keeps the addresses of the archive stream and of this group's lock. It is
        // shared with the resource's file object, so it lives as long as something still refers to
        // it.
        cSharedPtr<cStream> slice(new cArchiveSlice(file, entry.offset, entry.size, &m_archiveLock));
        Add(manager->CreateResource(types[entry.type], names[entry.name],
                                    cResourceFile(slice, methods[entry.method])));
    }
    return true;
}

// Recurses into the sub-folders before adding the folder's own files. Since a later registration
// replaces an earlier one, a file here takes precedence over one of the same type and name deeper
// in the tree.
void cResourceGroup::ScanFolder(const std::string& folder) {
    cDirectoryListing listing(Join(folder, "*.*"));
    for (const std::string& sub : listing.GetFolders()) {
        if (sub == ".svn")
            continue;
        std::string path = Join(folder, sub);
        // A link could lead back up the tree or out of the group.
        if (platform::IsLink(path))
            continue;
        ScanFolder(path);
    }
    for (const sFileRecord& file : listing.GetFiles())
        AddFile(sFileRecord(Join(folder, file.fullPath)));
}

// Turns the file into a list of resources, one for an ordinary file and possibly several for a
// declaration list, then adds them in list order. The lower-cased extension decides, so "Wall.PNG"
// becomes "wall" by way of "png".
void cResourceGroup::AddFile(const sFileRecord& file) {
    cResourceManager* manager = cResourceManager::Instance();
    std::string name = ToLower(file.baseName);
    std::string extension = ToLower(file.extension);
    std::vector<cResource*> list;
    if (extension != "resource") {
        list.push_back(manager->CreateByExtension(extension, name, cResourceFile(file.fullPath)));
    } else {
        manager->ParseResourceList(file.fullPath, list);
        // A list file that yields no resources is still mounted, as a data resource under its own
        // name.
        if (list.empty())
            list.push_back(manager->CreateResource("data", name, cResourceFile(file.fullPath)));
    }
    for (cResource* resource : list)
        Add(resource);
}

// Null is ignored, so callers can pass on the result of a creation without testing it.
void cResourceGroup::Add(cResource* resource) {
    if (!resource)
        return;
    // Each type has its own names: a level's scene, script and document all carry the level's name.
    const char* type = resource->GetTypeName();
    // The line break keeps type and name apart in the key: type "ab" with name "c" must not equal
    // type "a" with name "bc".
    if (!m_names.insert(std::string(type ? type : "") + '\n' + resource->GetNameString()).second) {
        // A damaged archive may repeat one name endlessly: list a few, not all.
        const uint32_t kListed = 10;
        // Duplicates 1 to 10 get a line each, the 11th gives the closing notice, and later ones
        // are just counted.
        if (++m_duplicates <= kListed)
            ZT_LOG(1, "Resource group %s holds %s twice (%s); the later one is used", m_name.c_str(),
                   resource->GetName(), type ? type : "");
        else if (m_duplicates == kListed + 1)
            ZT_LOG(1, "Resource group %s holds further duplicate names; they are not listed", m_name.c_str());
    }
    // Duplicates are kept as well: the group must own both to delete them, and an archive saved
    // from it contains both.
    m_resources.push_back(resource);
    resource->Register();
}

// Writes the header, the packed directory and a provisional entry table, then the blocks, and
// finally goes back to fill in the table. Offsets and sizes are known only once each block has
// been packed. A failure part-way leaves the output incomplete, so the caller should keep an
// earlier archive until this returns true.
bool cResourceGroup::SaveArchive(cStream& output, int mode) {
    auto Failed = [&](const char* what) {
        ZT_LOG(2, "Could not write the archive of resource group %s: %s", m_name.c_str(), what);
        return false;
    };
    output.SetSize(0);
    output.Seek(0, kStreamBegin);
    // The size is read back to confirm that the stream really was emptied; leftover bytes would
    // otherwise stay behind a shorter archive.
    if (output.GetSize() != 0)
        return Failed("the output cannot be emptied");

    cArchiverManager* archivers = cArchiverManager::Instance();
    std::vector<std::string> methods, types, names;
    archivers->GetMethodNames(methods);
    cNameMap<uint32_t> typeIndex, nameIndex, methodIndex;
    for (uint32_t i = 0; i < methods.size(); ++i)
        methodIndex.emplace(methods[i], i);
    std::vector<sPackEntry> entries(m_resources.size());
    // Entries keep the order of m_resources, so entry i describes resource i in the block loop
    // too. Names and types are stored once and shared by index.
    for (size_t i = 0; i < m_resources.size(); ++i) {
        entries[i].name = IndexOf(nameIndex, names, m_resources[i]->GetNameString());
        entries[i].type = IndexOf(typeIndex, types, m_resources[i]->GetTypeName());
    }

    if (output.Write(kGroupMagic, 4) != 4)
        return Failed("the header cannot be written");
    cMemoryStream plain, packed;
    for (const std::vector<std::string>* table : {&methods, &types, &names}) {
        WriteU32(plain, static_cast<uint32_t>(table->size()));
        for (const std::string& text : *table)
            WriteText(plain, text);
    }
    std::string directoryMethod;
    if (!archivers->Pack(plain, packed, kPackDefault, directoryMethod))
        return Failed("the directory cannot be packed");
    if (!WriteText(output, directoryMethod) || !WriteU32(output, packed.GetSize()) ||
        output.Write(packed.GetBuffer(), packed.GetSize()) != packed.GetSize())
        return Failed("the directory cannot be written");
    // Reserves the table's space: offsets, sizes and methods are still zero, but its length is
    // already final because it depends on the entry count alone.
    uint32_t tablePosition = output.GetPosition();
    if (!WritePackEntries(output, entries))
        return Failed("the entry table cannot be written");

    for (size_t i = 0; i < m_resources.size(); ++i) {
        cResource* resource = m_resources[i];
        // Both buffers are reused for each resource, so size and position are reset; otherwise
        // bytes of the previous one could end up in this block.
        plain.SetSize(0);
        plain.Seek(0, kStreamBegin);
        packed.SetSize(0);
        packed.Seek(0, kStreamBegin);
        // A declared resource without a file has no bytes of its own unless its type stores some.
        cResourceFile& file = resource->GetFile();
        // Separates a resource whose stored bytes could not be read, which stops the save, from a
        // declared one that has none, which is stored with whatever Save wrote.
        bool hasBytes = !file.GetPath().empty() || file.GetStream();
        if (!resource->Save(plain) && hasBytes) {
            // Stored empty it would be lost for good once the new archive replaces the old one.
            ZT_LOG(2, "Resource %s of group %s cannot be read", resource->GetName(), m_name.c_str());
            return Failed("an entry cannot be read");
        }
        std::string method;
        if (!archivers->Pack(plain, packed, resource->IsCompressible() ? mode : kPackRaw, method))
            return Failed("a block cannot be packed");
        uint32_t position = output.GetPosition();
        // Entry offsets are 32-bit. A 500-byte block at 4294967000 would end at 4294967500, beyond
        // 4294967295, and is refused.
        if (uint64_t(position) + packed.GetSize() > 0xFFFFFFFFu)
            return Failed("the archive would exceed 4 GiB");
        // The output was emptied at the start, so the stream position is also the offset from the
        // start of the file.
        entries[i].offset = position;
        entries[i].size = packed.GetSize();
        entries[i].method = methodIndex[method];
        if (output.Write(packed.GetBuffer(), packed.GetSize()) != packed.GetSize())
            return Failed("a block cannot be written");
    }
    // The second table has the same number of entries as the first, so it covers exactly the
    // reserved bytes and stops where the first block begins.
    if (output.Seek(static_cast<int32_t>(tablePosition), kStreamBegin) != tablePosition ||
        !WritePackEntries(output, entries))
        return Failed("the entry table cannot be written");
    return true;
}
