#include "source/profile.h"

#include <algorithm>

#include "platform/files.h"
#include "source/binary_io.h"
#include "source/log.h"
#include "source/profile_manager.h"
#include "source/string_utils.h"
#include "sources/win32/memory_stream.h"

void cProfile::OnSelect() {
    Load();
    // The player whose progress this is hears of a damaged or missing file.
    if (m_damaged || m_fileMissing)
        cProfileManager::Instance()->NoteDamagedProfile(this);
}

bool cProfile::Save() {
    return cProfileManager::Instance()->SaveProfile(this);
}

bool cProfile::Write(cStream&) {
    return true;
}

void cProfile::Load() {
    cProfileManager* manager = cProfileManager::Instance();
    std::string path = manager->GetProfilePath(this);
    if (!platform::PathExists(path)) {
        // Logged once: the player list reads the file again each time it shows the entry.
        if (m_listed && !m_fileMissing)
            ZT_LOG(2, "Profile file %s of the listed player \"%s\" is missing", path.c_str(),
                   WideToUtf8(m_name).c_str());
        m_fileMissing = m_listed;
        return;
    }
    m_fileMissing = false;
    m_bytesAfterRecord = 0;
    m_fileRead = eFileRead::Nothing;
    cMemoryStream data;
    if (!manager->ReadWholeFile(path, data)) {
        ZT_LOG(2, "Profile file %s cannot be read; it is copied aside before the next save", path.c_str());
        m_damaged = true;
        return;
    }
    // A file of zero bytes only is what a crash can leave where the disk had not written the data yet:
    // nothing in it is the player's, so nothing of it is read.
    const char* bytes = data.GetBuffer();
    const uint32_t size = data.GetSize();
    if (size > 0 && std::all_of(bytes, bytes + size, [](char byte) { return byte == 0; })) {
        ZT_LOG(2, "Profile file %s is damaged: its %u bytes are all zero; it is copied aside before the next save",
               path.c_str(), size);
        m_damaged = true;
        return;
    }
    m_nothingRead = false;
    if (!Read(data)) {
        m_fileRead = m_nothingRead ? eFileRead::Nothing : eFileRead::Part;
        NoteReadInPart(path);
        return;
    }
    const uint32_t used = data.GetPosition();
    if (used < size) {
        ZT_LOG(2,
               "Profile file %s is damaged: %u bytes follow its record of %u; the record is kept, the file is "
               "copied aside before the next save",
               path.c_str(), size - used, used);
        m_damaged = true;
        m_fileRead = eFileRead::WholeAndMore;
        m_bytesAfterRecord = size - used;
        return;
    }
    m_damaged = false;
    m_fileRead = eFileRead::Whole;
}

void cProfile::NoteDamagedAfterRead() {
    // OnSelect noted every file that was not read whole.
    const bool noted = m_fileRead != eFileRead::Whole || m_fileMissing;
    m_fileRead = eFileRead::Part;
    if (noted)
        return;
    NoteReadInPart(cProfileManager::Instance()->GetProfilePath(this));
    cProfileManager::Instance()->NoteDamagedProfile(this);
}

void cProfile::NoteReadInPart(const std::string& path) {
    ZT_LOG(2, "Profile file %s is damaged; what could be read is kept, the file is copied aside before the next save",
           path.c_str());
    m_damaged = true;
}

bool cProfile::Read(cStream&) {
    return true;
}

void cProfile::ShowInfo(cGameObject*) {}

cProfile::~cProfile() = default;

bool ReadWideString(cStream& stream, std::u16string& text) {
    cBinaryReader in(stream);
    return in.WideString(text);
}

bool WriteWideString(cStream& stream, const std::u16string& text) {
    cBinaryWriter out(stream);
    out.WideString(text);
    return out.Ok();
}
