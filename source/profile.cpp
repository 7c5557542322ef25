#include "source/profile.h"

#include "platform/files.h"
#include "source/binary_io.h"
#include "source/log.h"
#include "source/profile_manager.h"
#include "sources/win32/memory_stream.h"

void cProfile::OnSelect() {
    Load();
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
    if (!platform::PathExists(path))
        return;
    cMemoryStream data;
    if (!manager->ReadWholeFile(path, data)) {
        ZT_LOG(2, "Profile file %s cannot be read; it is copied aside before the next save", path.c_str());
        m_damaged = true;
        return;
    }
    if (!Read(data)) {
        ZT_LOG(2,
               "Profile file %s is damaged; what could be read is kept, the file is copied aside before the "
               "next save",
               path.c_str());
        m_damaged = true;
        return;
    }
    m_damaged = false;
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
