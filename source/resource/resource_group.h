#pragma once
// A mounted resource group: a folder tree or an "RDFZ" archive file, both giving the same named
// resources. Folder names play no part in resource names: a file "Wall.PNG" anywhere in the tree is the
// resource "wall" of the type registered for "png"; "*.resource" files are declaration lists.
//
// Archive layout (integers u32 little-endian; strings a u32 byte count, then the bytes):
//   "RDFZ" | directory method (string) | D (u32) | directory block (D bytes, packed with that method)
//   | N (u32) | N entries of 20 bytes | data blocks.
// The unpacked directory holds three string tables (count, then strings): pack method names, type
// names, resource names. An entry is {offset from the file start, stored size, type index, name index,
// method index}; its block is the resource's stored form packed with that method ("" = raw).

#include <cstdint>
#include <string>
#include <vector>

#include "source/Archiver/archiver.h"
#include "source/name_hash.h"
#include "source/thread.h"

class cResource;
class cStream;
struct sFileRecord;

// A copy with A to Z turned to a to z (other bytes unchanged).
std::string ToLower(const std::string& text);

// The 20-byte entry of an archive's entry table.
struct sPackEntry {
    uint32_t offset = 0;
    uint32_t size = 0;
    uint32_t type = 0;
    uint32_t name = 0;
    uint32_t method = 0;
};

// The entry table: the count, then the entries. Write returns false when a write fell short; Read
// accepts only a count whose entries fit in the stream's remaining bytes.
bool WritePackEntries(cStream& stream, const std::vector<sPackEntry>& entries);
bool ReadPackEntries(cStream& stream, std::vector<sPackEntry>& entries);

class cResourceGroup {
public:
    // An empty group, then Load of the name.
    explicit cResourceGroup(const std::string& name);
    // Unregisters and deletes every resource, then closes the archive.
    virtual ~cResourceGroup();
    cResourceGroup(const cResourceGroup&) = delete;
    cResourceGroup& operator=(const cResourceGroup&) = delete;

    // Mounts the archive file or scans the folder at the path (matched case-insensitively); anything
    // else leaves the group as it is. A damaged archive is logged and adds nothing.
    void Load(const std::string& path);
    // Adds the files of one folder (an absolute path): its sub-folders first, then its own files, each
    // in name order. ".svn" folders and links to folders are skipped.
    void ScanFolder(const std::string& folder);
    // Turns one file (fullPath absolute) into resources: by its extension, or a declaration list.
    void AddFile(const sFileRecord& file);
    // Appends the resource (the group owns it) and registers it.
    void Add(cResource* resource);
    // Reads an archive from the stream, which the group then owns (also when the archive is refused);
    // the label names it in log lines. False, logged, for anything but an intact archive.
    bool MountArchive(cStream* archive, const std::string& label);

    // Writes the group as an archive, replacing the stream's content. Modes (ePackMode): 0 blocks packed
    // with "Zlib" where that helps, 1 the smallest form of each block, 2 raw; the directory is always
    // packed. False, logged, when an entry cannot be read or a write fell short.
    bool SaveArchive(cStream& output, int mode);

    const std::string& GetName() const { return m_name; }
    const std::vector<cResource*>& GetResources() const { return m_resources; }

private:
    std::string m_name;
    std::vector<cResource*> m_resources;
    cNameSet m_names;
    uint32_t m_duplicates = 0;
    // The open archive files (one for an archive group).
    std::vector<cStream*> m_archives;
    // Serialises reads of archive entries when the archive is not a disk file.
    cCriticalSection m_archiveLock;
};
