/*
 * Opens disk files and presents them through the 32-bit stream interface. cWin32File wraps a
 * platform::File and narrows its sizes and counts to 32 bits; cFileStream holds one through a
 * shared pointer, which it sets only when the open succeeded. Its stream operations test that
 * pointer first, so after a failed open they do nothing and report 0 or false.
 */
#include "sources/win32/file_stream.h"

#include <algorithm>
#include <cstring>

#include "source/log.h"

namespace {

// Negative results become 0 and values past 32 bits stop at the maximum: -1 gives 0, and
// 0x100000005 gives 0xFFFFFFFF where a plain cast would give 5.
uint32_t Clamp32(int64_t value) {
    if (value < 0)
        return 0;
    return value > 0xFFFFFFFFll ? 0xFFFFFFFFu : static_cast<uint32_t>(value);
}

} // namespace

cWin32File::cWin32File(const std::string& path, int mode, int access, int share) {
    (void)share; // POSIX opens take no sharing locks
    m_file.Open(path, mode, access);
}

uint32_t cWin32File::GetSize() const {
    return Clamp32(m_file.Size());
}

uint32_t cWin32File::Seek(int32_t offset, int origin) {
    return Clamp32(m_file.Seek(offset, origin));
}

bool cWin32File::SetSize(uint32_t size) {
    return m_file.SetSize(size);
}

bool cWin32File::Read(void* buffer, uint32_t n, uint32_t& got) {
    size_t count = 0;
    bool ok = m_file.Read(buffer, n, count);
    got = static_cast<uint32_t>(count);
    return ok;
}

bool cWin32File::ReadAt(uint32_t position, void* buffer, uint32_t n, uint32_t& got) const {
    size_t count = 0;
    bool ok = m_file.ReadAt(position, buffer, n, count);
    got = static_cast<uint32_t>(count);
    return ok;
}

bool cWin32File::Write(const void* buffer, uint32_t n, uint32_t& written) {
    size_t count = 0;
    bool ok = m_file.Write(buffer, n, count);
    written = static_cast<uint32_t>(count);
    return ok;
}

bool cWin32File::Sync() {
    return m_file.Sync();
}

cFileStream::cFileStream(const std::string& path, int mode, int access, int share) : m_path(path) {
    cSharedPtr<cWin32File> file(new cWin32File(path, mode, access, share));
    if (file->IsValid()) {
        // Stored only once the file is known to be open, so a non-null m_file stands for an open
        // file in the methods below.
        m_file = file;
        return;
    }
    // Fetched before the logging, whose own system calls could replace the last error.
    int error = platform::LastError();
    ZT_LOG(2, "Could not open file: %s: %s (error %d)", path.c_str(), platform::ErrorText(error).c_str(), error);
}

cFileStream::~cFileStream() {
    m_file.Release();
}

bool cFileStream::Sync() {
    return !m_file.IsNull() && m_file->Sync();
}

uint32_t cFileStream::GetSize() {
    return m_file.IsNull() ? 0 : m_file->GetSize();
}

// The stream interface returns nothing here, so a caller that must know whether the change worked
// has to compare GetSize() afterwards.
void cFileStream::SetSize(uint32_t size) {
    if (!m_file.IsNull())
        m_file->SetSize(size);
}

uint32_t cFileStream::Read(void* buffer, uint32_t n) {
    if (m_file.IsNull() || n == 0)
        return 0;
    uint32_t got = 0;
    // The success flag is dropped: the caller sees a failure only as a short count.
    m_file->Read(buffer, n, got);
    return got;
}

uint32_t cFileStream::Write(const void* buffer, uint32_t n) {
    if (m_file.IsNull() || n == 0)
        return 0;
    uint32_t written = 0;
    m_file->Write(buffer, n, written);
    return written;
}

uint32_t cFileStream::Seek(int32_t offset, int origin) {
    return m_file.IsNull() ? 0 : m_file->Seek(offset, origin);
}
