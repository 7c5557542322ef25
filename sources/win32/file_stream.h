#pragma once
// A stream over a disk file, unbuffered: each write reaches the operating system at once.

#include <string>

#include "platform/files.h"
#include "source/shared_ptr.h"
#include "sources/win32/stream.h"

// Open codes: mode 0 create always, 1 create new, 2 open always, other open existing; access bits
// 1 execute, 2 read, 4 write; share bits 1 delete, 2 read, 4 write.
class cWin32File {
public:
    cWin32File(const std::string& path, int mode, int access, int share);
    bool IsValid() const { return m_file.IsOpen(); }

    uint32_t GetSize() const;
    // Returns the new position (0 on failure).
    uint32_t Seek(int32_t offset, int origin);
    bool SetSize(uint32_t size);
    bool Read(void* buffer, uint32_t n, uint32_t& got);
    bool ReadAt(uint32_t position, void* buffer, uint32_t n, uint32_t& got) const;
    bool Write(const void* buffer, uint32_t n, uint32_t& written);
    bool Sync();

private:
    platform::File m_file;
};

class cFileStream : public cStream {
public:
    // A file that cannot be opened logs "Could not open file: %s error: %x" and leaves a stream
    // without a file: size 0, reads and writes of 0 bytes, seeks to 0.
    cFileStream(const std::string& path, int mode, int access, int share);
    ~cFileStream() override;

    bool IsOpen() const { return !m_file.IsNull(); }
    const std::string& GetPath() const { return m_path; }
    // Waits until everything written is on the disk; false without a file or on failure.
    bool Sync();

    bool IsEof() override { return false; }
    uint32_t GetSize() override;
    void SetSize(uint32_t size) override;
    uint32_t Read(void* buffer, uint32_t n) override;
    uint32_t Write(const void* buffer, uint32_t n) override;
    uint32_t Seek(int32_t offset, int origin) override;

    // The shared file, for streams that read parts of it.
    const cSharedPtr<cWin32File>& GetFile() const { return m_file; }

private:
    std::string m_path;
    cSharedPtr<cWin32File> m_file;
};
