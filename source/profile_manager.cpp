#include "source/profile_manager.h"

#include <algorithm>
#include <cstring>

#include "platform/files.h"
#include "source/binary_io.h"
#include "source/config.h"
#include "source/log.h"
#include "source/string_utils.h"
#include "sources/win32/file_stream.h"
#include "sources/win32/file_system.h"
#include "sources/win32/memory_stream.h"

const char* const cProfileManager::kIndexName = "profiles.data";
const char* const cProfileManager::kTempName = "temp_file";
const char* const cProfileManager::kExtension = ".profile";
const size_t cProfileManager::kMaxFileNameBytes = ::kMaxFileNameBytes;
const uint32_t cProfileManager::kMaxFileBytes = 64u << 20;

namespace {

const char kProfileMagic[4] = {'P', 'R', 'F', 'L'};

// A damaged list can name or refuse thousands of players: the log names this many of each and counts the
// rest.
const uint32_t kLoggedEntries = 10;

cProfile* g_currentProfile = nullptr;

std::string ToUtf8(const std::u16string& name) {
    return WideToUtf8(name);
}

const char* DescribeError(eProfileError error) {
    switch (error) {
    case kProfileOk:
        return "accepted";
    case kProfileNameEmpty:
        return "the name is empty";
    case kProfileNameTooLong:
        return "the name is too long for a file name";
    case kProfileNameTaken:
        return "the name or its file is taken";
    case kProfileNotFound:
        return "no such profile";
    case kProfileFileError:
        return "its files could not be written";
    }
    return "unknown";
}

bool Refuse(eProfileError* out, eProfileError error) {
    if (out)
        *out = error;
    return false;
}

// A name the name box could have given: it takes no control character (to it those are keys, and its font
// draws none), and no half of a UTF-16 pair alone.
bool CouldBeTyped(const std::u16string& name) {
    for (size_t i = 0; i < name.size(); ++i) {
        const char16_t unit = name[i];
        if (unit < 0x20 || (unit >= 0x7F && unit <= 0x9F))
            return false;
        if (unit >= 0xDC00 && unit <= 0xDFFF)
            return false;
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (i + 1 == name.size() || name[i + 1] < 0xDC00 || name[i + 1] > 0xDFFF)
                return false;
            ++i;
        }
    }
    return true;
}

// Whether the folder's listing, sorted by name, holds an entry of that name.
bool InListing(const std::vector<platform::sDirEntry>& entries, const std::string& name) {
    const auto at = std::lower_bound(
        entries.begin(), entries.end(), name,
        [](const platform::sDirEntry& entry, const std::string& key) { return entry.name < key; });
    return at != entries.end() && at->name == name;
}

} // namespace

cProfile* GetCurrentProfile() {
    return g_currentProfile;
}

cProfileManager::cProfileManager() = default;

cProfileManager::~cProfileManager() {
    DeleteAllProfiles();
}

void cProfileManager::Init(ProfileFactory factory, cProfileListener* listener, uint32_t version) {
    m_factory = factory;
    m_listener = listener;
    m_version = version;
    m_folder = cConfig::Instance()->GetValue("engine_directory");
    LoadIndex();
}

std::string cProfileManager::MakePath(const std::string& fileName) const {
    return m_folder.empty() ? fileName : m_folder + "/" + fileName;
}

std::string cProfileManager::GetProfileFileName(const std::u16string& name) {
    std::string bytes = ToUtf8(name);
    std::string fileName;
    fileName.reserve(bytes.size() * 3 + 8);
    // Written digit by digit: a list names each of its players' files at every start.
    for (char byte : bytes) {
        const unsigned value = static_cast<unsigned char>(byte);
        if (value >= 100)
            fileName += static_cast<char>('0' + value / 100);
        if (value >= 10)
            fileName += static_cast<char>('0' + value / 10 % 10);
        fileName += static_cast<char>('0' + value % 10);
    }
    return fileName + kExtension;
}

std::string cProfileManager::GetProfilePath(const std::u16string& name) const {
    return MakePath(GetProfileFileName(name));
}

std::string cProfileManager::GetProfilePath(const cProfile* profile) const {
    return GetProfilePath(profile->GetName());
}

cProfile* cProfileManager::FindProfile(const std::u16string& name) {
    auto it = m_profiles.find(name);
    if (it == m_profiles.end())
        return nullptr;
    if (!it->second && m_factory) {
        if (cProfile* profile = m_factory()) {
            profile->SetName(name);
            // Listed by the index: a file is expected.
            profile->SetListed(true);
            it->second = profile;
        }
    }
    return it->second;
}

eProfileError cProfileManager::CheckNewName(const std::u16string& name) const {
    return CheckNewName(name, GetProfileFileName(name));
}

eProfileError cProfileManager::CheckNewName(const std::u16string& name, const std::string& fileName) const {
    if (name.empty())
        return kProfileNameEmpty;
    if (fileName.size() > kMaxFileNameBytes)
        return kProfileNameTooLong;
    if (m_profiles.count(name))
        return kProfileNameTaken;
    // Names with control characters can spell another name's digits (bytes 6 and 5 give "65" like
    // "A"): two players must never share one file. The file of a name that reads back from it is that
    // name's alone among such names; the other names' files are kept in a set of their own.
    std::u16string owner;
    if (NameFromFileName(fileName, owner) && owner != name && m_profiles.count(owner))
        return kProfileNameTaken;
    if (m_oddFileNames.count(fileName))
        return kProfileNameTaken;
    return kProfileOk;
}

void cProfileManager::AddEntry(const std::u16string& name, cProfile* profile) {
    AddEntry(name, profile, GetProfileFileName(name));
}

void cProfileManager::AddEntry(const std::u16string& name, cProfile* profile, const std::string& fileName) {
    // The index holds the names in the list's order: each goes in at the end without a search.
    m_profiles.emplace_hint(m_profiles.end(), name, nullptr)->second = profile;
    std::u16string owner;
    if (!NameFromFileName(fileName, owner) || owner != name)
        m_oddFileNames.insert(fileName);
}

void cProfileManager::RemoveEntry(const std::u16string& name) {
    if (m_profiles.erase(name))
        m_oddFileNames.erase(GetProfileFileName(name));
}

bool cProfileManager::GetNames(std::vector<std::u16string>& names) const {
    names.clear();
    for (const auto& entry : m_profiles)
        names.push_back(entry.first);
    return !names.empty();
}

void cProfileManager::ShowProfileInfo(const std::u16string& name, cGameObject* entry) {
    if (cProfile* profile = FindProfile(name))
        profile->ShowInfo(entry);
    else if (!m_showInfoFallback.IsNull())
        m_showInfoFallback->Invoke(entry);
}

void cProfileManager::DeleteAllProfiles() {
    g_currentProfile = nullptr;
    for (auto& entry : m_profiles)
        delete entry.second;
    m_profiles.clear();
    m_oddFileNames.clear();
}

// ---------------------------------------------------------------------------------------------------
// Files

bool cProfileManager::ReadWholeFile(const std::string& path, cMemoryStream& out) const {
    cFileStream file(path, platform::kOpenExisting, platform::kAccessRead, platform::kShareRead);
    if (!file.IsOpen())
        return false;
    uint32_t size = file.GetSize();
    if (size > kMaxFileBytes) {
        ZT_LOG(2, "File %s of %u bytes is too large to be a profile file", path.c_str(), size);
        return false;
    }
    if (!out.LoadFromStream(file) || out.GetSize() != size) {
        ZT_LOG(2, "File %s could not be read whole", path.c_str());
        return false;
    }
    return true;
}

bool cProfileManager::WriteFileSafely(const std::string& target, const char* data, uint32_t size) {
    std::string temp = MakePath(kTempName);
    bool written = false;
    int error = 0;
    {
        cFileStream file(temp, platform::kCreateAlways, platform::kAccessWrite, platform::kShareRead);
        if (file.IsOpen()) {
            written = (size == 0 || file.Write(data, size) == size) && file.Sync();
            if (!written)
                error = platform::LastError();
        } else {
            error = platform::LastError();
        }
    }
    if (written && !RenameFile(temp, target)) {
        written = false;
        error = platform::LastError();
    }
    if (!written) {
        ZT_LOG(2, "Could not save %s: %s (error %d); %s", target.c_str(), platform::ErrorText(error).c_str(),
               error,
               platform::PathExists(target) ? "the previous file is kept" : "there is no previous file");
        DeleteFile(temp);
    }
    NoteSave(target, written, error);
    return written;
}

bool cProfileManager::CopyFileSafely(const std::string& source, const std::string& target) {
    cFileStream from(source, platform::kOpenExisting, platform::kAccessRead, platform::kShareRead);
    if (!from.IsOpen())
        return false;
    std::string temp = MakePath(kTempName);
    bool written = false;
    int error = 0;
    {
        cFileStream file(temp, platform::kCreateAlways, platform::kAccessWrite, platform::kShareRead);
        if (file.IsOpen()) {
            uint32_t size = from.GetSize();
            written = file.CopyFrom(from, cStream::kWhole) == size && file.Sync();
        }
        if (!written)
            error = platform::LastError();
    }
    if (written && !RenameFile(temp, target)) {
        written = false;
        error = platform::LastError();
    }
    if (!written) {
        ZT_LOG(2, "Could not copy %s to %s: %s (error %d)", source.c_str(), target.c_str(),
               platform::ErrorText(error).c_str(), error);
        DeleteFile(temp);
    }
    NoteSave(target, written, error, false);
    return written;
}

void cProfileManager::NoteSave(const std::string& path, bool saved, int error, bool savedAgain) {
    if (saved) {
        m_failingFiles.erase(path);
        // Once every file that failed has been written again there is nothing left to tell.
        if (m_failingFiles.empty())
            m_failureUntold = false;
        return;
    }
    m_lastWriteError = error;
    // Only the first failure after good saves is told: a disk that stays full must not ask the player at
    // every save.
    if (m_failingFiles.empty()) {
        m_failure.error = error;
        m_failure.path = path;
        m_failureUntold = true;
    }
    // A copy or a move aside that failed is not tried again under that name: waiting for it would keep
    // every later failure untold.
    if (savedAgain)
        m_failingFiles.insert(path);
}

void cProfileManager::FollowFailure(const std::string& oldPath, const std::string& newPath) {
    if (!m_failingFiles.erase(oldPath))
        return;
    // A renamed player's progress is still unsaved, now under the new file; a deleted player's is gone.
    if (!newPath.empty())
        m_failingFiles.insert(newPath);
    else if (m_failingFiles.empty())
        m_failureUntold = false;
}

bool cProfileManager::TakeSaveFailure(sSaveFailure& failure) {
    if (!m_failureUntold)
        return false;
    m_failureUntold = false;
    failure = m_failure;
    return true;
}

std::string cProfileManager::MakeBackupPath(const std::string& path, const std::string& tag) {
    return ::MakeBackupPath(path, tag);
}

bool cProfileManager::MoveAside(const std::string& path, const std::string& tag, std::string* moved) {
    std::string backup = MakeBackupPath(path, tag);
    if (backup.empty() || !RenameFile(path, backup)) {
        const int error = platform::LastError();
        ZT_LOG(2, "Could not move %s aside: %s (error %d)", path.c_str(), platform::ErrorText(error).c_str(),
               error);
        NoteSave(path, false, error, false);
        return false;
    }
    ZT_LOG(1, "%s moved aside to %s", path.c_str(), backup.c_str());
    if (moved)
        *moved = backup;
    return true;
}

bool cProfileManager::CopyAside(const std::string& path, const std::string& tag, std::string* copy) {
    std::string backup = MakeBackupPath(path, tag);
    if (backup.empty() || !CopyFileSafely(path, backup)) {
        ZT_LOG(2, "Could not copy %s aside", path.c_str());
        return false;
    }
    ZT_LOG(1, "%s copied aside to %s", path.c_str(), backup.c_str());
    if (copy)
        *copy = backup;
    return true;
}

void cProfileManager::NoteDamagedProfile(cProfile* profile) {
    if (!profile)
        return;
    sDamagedProfile damage;
    damage.name = profile->GetName();
    damage.path = GetProfilePath(profile);
    damage.missing = profile->IsFileMissing();
    damage.read = profile->GetFileRead();
    damage.bytesAfterRecord = profile->GetBytesAfterRecord();
    // Kept now, before anything is played: the next save may then write the file, and the player is told
    // where the whole damaged one is. A copy that fails leaves the file damaged, and no save replaces it.
    if (profile->IsDamaged() && CopyAside(damage.path, "damaged", &damage.copy))
        profile->SetDamaged(false);
    m_damage = damage;
    m_damageUntold = true;
}

bool cProfileManager::TakeDamagedProfile(sDamagedProfile& damage) {
    if (!m_damageUntold)
        return false;
    m_damageUntold = false;
    damage = m_damage;
    return true;
}

bool cProfileManager::ClearStaleFile(const std::string& path) {
    if (!platform::PathExists(path))
        return true;
    ZT_LOG(1, "A file of an earlier profile lies at %s", path.c_str());
    return MoveAside(path, "stale");
}

// ---------------------------------------------------------------------------------------------------
// The index

void cProfileManager::LockIndex() {
    m_indexLocked = true;
    m_indexLockError = m_lastWriteError;
}

void cProfileManager::KeepDamagedIndex(const std::string& tag, bool unreadable, bool readWhole) {
    const std::string path = GetIndexPath();
    std::string copy;
    // Copied, not moved: the damaged list stays where it is until a whole new one is renamed over it.
    bool kept = CopyAside(path, tag, &copy);
    // A list that cannot be read cannot be copied: moved, it is kept whole, and a start after a kill before the
    // new one is written finds the players from their files.
    if (!kept && !readWhole)
        kept = MoveAside(path, tag, &copy);
    if (!kept)
        LockIndex();
    // Not kept aside, it stays where it is: nothing writes over a locked index.
    m_mended.copy = kept ? copy : path;
    m_mended.unreadable = unreadable;
    m_rebuiltUntold = true;
}

bool cProfileManager::TakeRebuiltIndex(sMendedIndex& mended) {
    if (!m_rebuiltUntold)
        return false;
    m_rebuiltUntold = false;
    mended = m_mended;
    return true;
}

bool cProfileManager::TakeMissingEntries(std::vector<std::u16string>& names) {
    if (!m_missingUntold)
        return false;
    m_missingUntold = false;
    names.clear();
    for (const std::u16string& name : m_missingEntries) {
        // Gone since, or the current player, whose missing file is told as that player's. Asked of the list,
        // not of a profile made for each.
        const bool current = g_currentProfile && g_currentProfile->GetName() == name;
        if (m_profiles.count(name) && !current)
            names.push_back(name);
    }
    return !names.empty();
}

bool cProfileManager::AlikeNames(const std::u16string& entry, const std::u16string& found, bool damagedList) {
    // A changed byte in the list changes one character and keeps the length, which the list holds apart from
    // the characters; a name that differs more is another player, whose entry stays.
    if (entry.size() == found.size()) {
        size_t differ = 0;
        for (size_t i = 0; i < entry.size(); ++i)
            differ += entry[i] != found[i];
        return differ == 1;
    }
    // A changed length cuts the name's last character or takes the next field's first, and puts every field
    // after it out of step: such a list is damaged further on, and only then is a name one longer or shorter
    // taken for the found one.
    if (!damagedList)
        return false;
    const std::u16string& shorter = entry.size() < found.size() ? entry : found;
    const std::u16string& longer = entry.size() < found.size() ? found : entry;
    return longer.size() == shorter.size() + 1 && longer.compare(0, shorter.size(), shorter) == 0;
}

bool cProfileManager::NameFromFileName(const std::string& fileName, std::u16string& name) {
    const size_t extension = std::strlen(kExtension);
    if (fileName.size() <= extension || fileName.compare(fileName.size() - extension, extension, kExtension) != 0)
        return false;
    // Names are read back only when made of printable characters: then a byte from 32 to 99 has two
    // digits, one from 100 to 255 three beginning with 1 or 2, and the digits split one way only.
    std::string bytes;
    const size_t end = fileName.size() - extension;
    for (size_t at = 0; at < end;) {
        const char first = fileName[at];
        if (first < '1' || first > '9')
            return false;
        const size_t digits = first <= '2' ? 3 : 2;
        if (at + digits > end)
            return false;
        unsigned value = 0;
        for (size_t i = at; i < at + digits; ++i) {
            if (fileName[i] < '0' || fileName[i] > '9')
                return false;
            value = value * 10 + static_cast<unsigned>(fileName[i] - '0');
        }
        if (value > 255)
            return false;
        bytes += static_cast<char>(value);
        at += digits;
    }
    name = Utf8ToWide(bytes);
    // Bytes that are not UTF-8 do not come back to the same file name. Each byte above was read from its one
    // way of writing, so the same bytes back are the same file name.
    return !name.empty() && WideToUtf8(name) == bytes;
}

std::vector<platform::sDirEntry> cProfileManager::ListProfileFiles() const {
    std::vector<platform::sDirEntry> entries;
    platform::ListFolder(MakePath(std::string("*") + kExtension), entries);
    std::sort(entries.begin(), entries.end(),
              [](const platform::sDirEntry& a, const platform::sDirEntry& b) { return a.name < b.name; });
    return entries;
}

cProfile* cProfileManager::FindLastSaved(const std::vector<platform::sDirEntry>& files) {
    const std::u16string* last = nullptr;
    int64_t lastTime = 0;
    for (const auto& entry : m_profiles) {
        // Only the files the folder holds are asked for their time: a list naming thousands without a file
        // costs no look at the disk for each.
        const std::string fileName = GetProfileFileName(entry.first);
        int64_t time = 0;
        if (InListing(files, fileName) && platform::GetModifiedTime(MakePath(fileName), time) &&
            (!last || time > lastTime)) {
            last = &entry.first;
            lastTime = time;
        }
    }
    return last ? FindProfile(*last) : nullptr;
}

size_t cProfileManager::FindPlayersInFiles(const std::vector<platform::sDirEntry>& files,
                                           const std::string& asideTag, bool rebuilt,
                                           const std::u16string& currentName) {
    size_t found = 0;
    std::vector<std::u16string> foundNames;
    for (const platform::sDirEntry& file : files) {
        if (file.isFolder)
            continue;
        const std::string path = MakePath(file.name);
        std::u16string name;
        if (!NameFromFileName(file.name, name)) {
            ZT_LOG(1, "Profile file %s: its name is not one a player's name gives; it is left as it is",
                   path.c_str());
            continue;
        }
        // Listed already: the part of the index that could be read names it.
        if (CheckNewName(name) != kProfileOk)
            continue;
        cProfile* profile = m_factory ? m_factory() : nullptr;
        if (!profile)
            continue;
        profile->SetName(name);
        profile->Load();
        // A file of another data version that this one cannot read whole is that version's, not damage.
        if (profile->IsDamaged() && !asideTag.empty()) {
            delete profile;
            MoveAside(path, asideTag);
            continue;
        }
        profile->SetListed(true);
        // Kept in place though written for another data version: the first save keeps a copy.
        if (!asideTag.empty())
            profile->SetCopyTag(asideTag);
        AddEntry(name, profile);
        ++found;
        foundNames.push_back(name);
        // A file that is not whole is still this player's: listed, and told as damaged when chosen, the whole
        // file copied aside then.
        if (profile->IsDamaged())
            ZT_LOG(1, "Player \"%s\" is listed again from the file %s, which is not whole (told when chosen)",
                   ToUtf8(name).c_str(), path.c_str());
        else
            ZT_LOG(1, "Player \"%s\" is listed again from the whole file %s", ToUtf8(name).c_str(),
                   path.c_str());
    }
    // An entry without a file that a player just found stands for is that player's name damaged in the list:
    // it is no player of its own, and choosing it would start an empty one under a name nobody made.
    std::vector<std::pair<std::u16string, std::u16string>> replaced;
    for (auto entry = m_missingEntries.begin(); entry != m_missingEntries.end() && !foundNames.empty();) {
        auto standsFor = std::find_if(foundNames.begin(), foundNames.end(), [&](const std::u16string& name) {
            return AlikeNames(*entry, name, rebuilt);
        });
        if (standsFor == foundNames.end()) {
            ++entry;
            continue;
        }
        ZT_LOG(1, "Profile index entry \"%s\", without a file, stood for \"%s\" and is dropped",
               ToUtf8(*entry).c_str(), ToUtf8(*standsFor).c_str());
        replaced.emplace_back(*entry, *standsFor);
        const auto listed = m_profiles.find(*entry);
        if (listed != m_profiles.end())
            delete listed->second;
        RemoveEntry(*entry);
        foundNames.erase(standsFor);
        entry = m_missingEntries.erase(entry);
    }
    // The index's current player may be one of those just listed: the list lost the name, the current field
    // kept it.
    bool currentLost = false;
    if (!currentName.empty()) {
        if (cProfile* current = FindProfile(currentName)) {
            SetCurrent(current);
        } else {
            ZT_LOG(2, "Profile index %s names \"%s\" as the current player, who is none of the players",
                   GetIndexPath().c_str(), ToUtf8(currentName).c_str());
            currentLost = true;
        }
    }
    // A list that named what is not there is damaged: it is kept as it was, and made again as a list that
    // cannot tell is, the player saved last playing on.
    if ((currentLost || !replaced.empty()) && !rebuilt) {
        KeepDamagedIndex("damaged", false);
        rebuilt = true;
    }
    m_mended.replaced.insert(m_mended.replaced.end(), replaced.begin(), replaced.end());
    m_mended.currentLost = m_mended.currentLost || currentLost;
    if (!rebuilt && found == 0)
        return 0;
    if (rebuilt && !g_currentProfile)
        if (cProfile* last = FindLastSaved(files)) {
            ZT_LOG(1, "Player \"%s\", whose file was saved last, is the current player again",
                   ToUtf8(last->GetName()).c_str());
            SetCurrent(last);
        }
    ZT_LOG(1, "Profile index %s is written again with the %u players found in the files", GetIndexPath().c_str(),
           static_cast<unsigned>(found));
    SaveIndex();
    return found;
}

void cProfileManager::SetAsideForVersion(const std::vector<platform::sDirEntry>& files,
                                         const std::string& tag) {
    // Every build so far wrote one data version: another is as likely a changed byte as another build's list,
    // and the player hears that the list was made again and where the old one is, as of any list not read.
    KeepDamagedIndex(tag, true);
    FindPlayersInFiles(files, tag);
}

void cProfileManager::LoadIndex() {
    // A reload must not drop the progress of the profile in play.
    if (g_currentProfile)
        g_currentProfile->Save();
    DeleteAllProfiles();
    m_indexLocked = false;
    m_indexDirty = false;
    m_mended = sMendedIndex();
    m_rebuiltUntold = false;
    m_missingEntries.clear();
    m_missingUntold = false;

    // The one look at the folder: which players' files are there, however many names the list holds.
    const std::vector<platform::sDirEntry> files = ListProfileFiles();
    std::string path = GetIndexPath();
    if (!platform::PathExists(path)) {
        // No list beside players' files (deleted, not copied to a new machine, or lost to a kill): the
        // players are there all the same. Without a player's file this is a first start.
        const bool players = std::any_of(files.begin(), files.end(), [](const platform::sDirEntry& file) {
            std::u16string name;
            return !file.isFolder && NameFromFileName(file.name, name);
        });
        if (!players)
            return;
        ZT_LOG(2, "Profile index %s is missing beside players' files; the players are found from their files",
               path.c_str());
        m_mended.missing = true;
        m_rebuiltUntold = true;
        FindPlayersInFiles(files, std::string());
        return;
    }
    cMemoryStream data;
    if (!ReadWholeFile(path, data)) {
        ZT_LOG(2, "Profile index %s cannot be read; the players are found from their files", path.c_str());
        KeepDamagedIndex("unreadable", true, false);
        FindPlayersInFiles(files, std::string());
        return;
    }
    cBinaryReader in(data);
    char magic[4];
    if (!in.Bytes(magic, 4) || std::memcmp(magic, kProfileMagic, 4) != 0) {
        if (data.GetSize() == 0)
            ZT_LOG(2, "Profile index %s is empty; the players are found from their files", path.c_str());
        else
            ZT_LOG(2, "Profile index %s is damaged (no PRFL mark); the players are found from their files",
                   path.c_str());
        KeepDamagedIndex("damaged", true);
        FindPlayersInFiles(files, std::string());
        return;
    }
    uint32_t version = 0;
    if (!in.U32(version)) {
        ZT_LOG(2, "Profile index %s has no readable data version; the players are found from their files",
               path.c_str());
        KeepDamagedIndex("unreadable", true);
        FindPlayersInFiles(files, std::string());
        return;
    }
    if (version != m_version) {
        if (version < m_version)
            ZT_LOG(1,
                   "Profiles of the older data version %u cannot be read by version %u; those that do not read "
                   "whole are set aside",
                   version, m_version);
        else
            ZT_LOG(2,
                   "Profile index %s has the unknown data version %u (this program reads %u); the profiles "
                   "that do not read whole are set aside",
                   path.c_str(), version, m_version);
        SetAsideForVersion(files, "v" + std::to_string(version));
        return;
    }

    bool damaged = false;
    std::u16string currentName;
    uint32_t count = 0;
    uint32_t refused = 0;
    if (m_listener && !m_listener->ReadIndexBlock(data)) {
        ZT_LOG(2, "Profile index %s: the listener block is damaged", path.c_str());
        damaged = true;
    } else if (!in.U32(count)) {
        ZT_LOG(2, "Profile index %s: the profile count is cut off", path.c_str());
        damaged = true;
    } else {
        // A count that cannot fit is damage, but every name that is there whole is still listed; the
        // loop ends at the first name that is cut off.
        if (uint64_t(count) * 4 > in.BytesLeft()) {
            ZT_LOG(2, "Profile index %s: %u profiles cannot fit in the %u bytes left", path.c_str(), count,
                   in.BytesLeft());
            damaged = true;
        }
        for (uint32_t i = 0; i < count; ++i) {
            std::u16string name;
            if (!in.WideString(name)) {
                ZT_LOG(2, "Profile index %s: name %u of %u is cut off", path.c_str(), i + 1, count);
                damaged = true;
                break;
            }
            const std::string fileName = GetProfileFileName(name);
            const bool hasFile = InListing(files, fileName);
            eProfileError why = CheckNewName(name, fileName);
            // A name nobody could have typed is the list's damage (a length that took the next field's bytes)
            // unless a file of its own holds it: with no file, or the file of a name that reads back from it
            // ("\x06\x05" spells the file of "A"), no player of that name ever was. With a file of its own it
            // is a player all the same.
            std::u16string owner;
            const bool ownFile = hasFile && !(NameFromFileName(fileName, owner) && owner != name);
            const char* refusal = why != kProfileOk ? DescribeError(why)
                                  : !ownFile && !CouldBeTyped(name)
                                      ? "it holds a character no name is typed with, and no file of its own"
                                      : nullptr;
            if (refusal) {
                // A damaged file can hold millions of empty names: the first few are enough to tell.
                if (++refused <= kLoggedEntries)
                    ZT_LOG(2, "Profile index %s: the entry \"%s\" is refused: %s", path.c_str(),
                           ToUtf8(name).c_str(), refusal);
                damaged = true;
                continue;
            }
            // The player is made when first asked for (chosen, shown in the list).
            AddEntry(name, nullptr, fileName);
            if (!hasFile) {
                if (m_missingEntries.size() < kLoggedEntries)
                    ZT_LOG(2, "Profile index %s lists \"%s\", whose file %s is missing", path.c_str(),
                           ToUtf8(name).c_str(), GetProfilePath(name).c_str());
                m_missingEntries.push_back(name);
            }
        }
        if (refused > kLoggedEntries)
            ZT_LOG(2, "Profile index %s: %u more entries are refused", path.c_str(),
                   refused - kLoggedEntries);
        if (m_missingEntries.size() > kLoggedEntries)
            ZT_LOG(2, "Profile index %s lists %u more players whose files are missing", path.c_str(),
                   static_cast<unsigned>(m_missingEntries.size() - kLoggedEntries));
        if (in.Ok() && !in.WideString(currentName)) {
            ZT_LOG(2, "Profile index %s: the current name is cut off", path.c_str());
            damaged = true;
            currentName.clear();
        } else if (in.Ok() && in.BytesLeft() > 0) {
            // The list ends with the current name: bytes after it mean a count or a length that is off, so
            // the name read as the current one may be a listed name.
            ZT_LOG(2, "Profile index %s: %u bytes follow the current name, which is not taken", path.c_str(),
                   in.BytesLeft());
            damaged = true;
            currentName.clear();
        }
    }
    // The next index save would drop what could not be read: keep the file beside it first. The players
    // whose names were lost are then listed from their files.
    if (damaged)
        KeepDamagedIndex("damaged", true);

    // A file that no entry names is a player all the same (a name the index lost to one changed byte): it is
    // listed again at every start, not only when the index shows its damage.
    FindPlayersInFiles(files, std::string(), damaged, currentName);
    m_missingUntold = !m_missingEntries.empty();
}

bool cProfileManager::SaveIndex() {
    std::string path = GetIndexPath();
    if (m_indexLocked) {
        ZT_LOG(2, "Profile index %s is not written: the old one could not be set aside", path.c_str());
        m_indexDirty = true;
        NoteSave(path, false, m_indexLockError);
        return false;
    }
    cMemoryStream data;
    cBinaryWriter out(data);
    out.Bytes(kProfileMagic, 4);
    out.U32(m_version);
    if (m_listener)
        m_listener->WriteIndexBlock(data);
    out.U32(static_cast<uint32_t>(m_profiles.size()));
    for (const auto& entry : m_profiles)
        out.WideString(entry.first);
    out.WideString(g_currentProfile ? g_currentProfile->GetName() : std::u16string());
    bool saved = out.Ok() && WriteFileSafely(path, data.GetBuffer(), data.GetSize());
    if (!out.Ok())
        ZT_LOG(2, "Profile index %s could not be built in memory", path.c_str());
    m_indexDirty = !saved;
    return saved;
}

// ---------------------------------------------------------------------------------------------------
// Profiles

bool cProfileManager::SaveProfile(cProfile* profile) {
    if (!profile)
        return false;
    std::string path = GetProfilePath(profile);
    if (profile->IsDamaged() && platform::PathExists(path)) {
        if (!CopyAside(path, "damaged")) {
            ZT_LOG(2, "Profile %s is not saved: its damaged file could not be kept", path.c_str());
            NoteSave(path, false, m_lastWriteError);
            return false;
        }
        profile->SetDamaged(false);
    }
    if (!profile->GetCopyTag().empty() && platform::PathExists(path)) {
        if (!CopyAside(path, profile->GetCopyTag())) {
            ZT_LOG(2, "Profile %s is not saved: the file of the earlier data version could not be kept",
                   path.c_str());
            NoteSave(path, false, m_lastWriteError);
            return false;
        }
        profile->SetCopyTag(std::string());
    }
    cMemoryStream data;
    if (!profile->Write(data)) {
        ZT_LOG(2, "Profile %s is not saved: its content could not be built", path.c_str());
        return false;
    }
    if (!WriteFileSafely(path, data.GetBuffer(), data.GetSize()))
        return false;
    if (m_indexDirty)
        SaveIndex();
    return true;
}

void cProfileManager::SetCurrent(cProfile* profile) {
    if (profile == g_currentProfile)
        return;
    if (g_currentProfile)
        g_currentProfile->Save();
    g_currentProfile = profile;
    if (profile)
        profile->OnSelect();
}

bool cProfileManager::CreateProfile(const std::u16string& name, eProfileError* error) {
    eProfileError why = CheckNewName(name);
    if (why != kProfileOk)
        return Refuse(error, why);
    if (!m_factory) {
        ZT_LOG(2, "Profiles cannot be created before the profile manager is initialised");
        return Refuse(error, kProfileFileError);
    }
    cProfile* profile = m_factory();
    if (!profile)
        return Refuse(error, kProfileFileError);
    profile->SetName(name);
    AddEntry(name, profile);
    if (m_listener)
        m_listener->OnProfileCreated(profile);
    // A file of this name that the list lost (a damaged index, an index that could not be written) holds
    // this player's progress: the player continues with it rather than starting over.
    const std::string path = GetProfilePath(name);
    if (platform::PathExists(path)) {
        ZT_LOG(1, "Player \"%s\" continues with the file %s", ToUtf8(name).c_str(), path.c_str());
        SaveIndex();
        if (error)
            *error = kProfileOk;
        return true;
    }
    if (!m_createHandler.IsNull()) {
        SaveIndex();
        m_createHandler->Invoke(name);
    }
    SaveIndex();
    if (error)
        *error = kProfileOk;
    return true;
}

bool cProfileManager::SelectProfile(const std::u16string& name) {
    cProfile* profile = FindProfile(name);
    if (!profile)
        return false;
    SetCurrent(profile);
    SaveIndex();
    return true;
}

bool cProfileManager::RenameProfile(const std::u16string& oldName, const std::u16string& newName,
                                    eProfileError* error) {
    cProfile* profile = FindProfile(oldName);
    if (!profile)
        return Refuse(error, kProfileNotFound);
    eProfileError why = CheckNewName(newName);
    if (why != kProfileOk)
        return Refuse(error, why);
    std::string oldPath = GetProfilePath(oldName);
    std::string newPath = GetProfilePath(newName);
    if (!ClearStaleFile(newPath))
        return Refuse(error, kProfileFileError);
    // The file is copied, and the old one removed only once the index names the new file: a crash
    // at any point leaves the index and a complete file under the name it lists.
    bool copied = false;
    if (platform::PathExists(oldPath)) {
        if (!CopyFileSafely(oldPath, newPath))
            return Refuse(error, kProfileFileError);
        copied = true;
    }
    RemoveEntry(oldName);
    AddEntry(newName, profile);
    profile->SetName(newName);
    if (m_listener)
        m_listener->OnProfileRenamed(profile, oldName);
    if (!SaveIndex()) {
        RemoveEntry(newName);
        AddEntry(oldName, profile);
        profile->SetName(oldName);
        if (m_listener)
            m_listener->OnProfileRenamed(profile, newName);
        if (copied)
            DeleteFile(newPath);
        ZT_LOG(2, "Profile \"%s\" keeps its name: the index could not be written", ToUtf8(oldName).c_str());
        return Refuse(error, kProfileFileError);
    }
    if (copied && !DeleteFile(oldPath))
        ZT_LOG(1, "The old profile file %s could not be removed", oldPath.c_str());
    FollowFailure(oldPath, newPath);
    if (error)
        *error = kProfileOk;
    return true;
}

bool cProfileManager::DeleteProfile(const std::u16string& name) {
    if (!m_profiles.count(name))
        return false;
    // Null only when the factory made none: the name goes all the same.
    cProfile* profile = FindProfile(name);
    if (m_listener && profile)
        m_listener->OnProfileDeleted(profile);
    RemoveEntry(name);
    if (profile && g_currentProfile == profile)
        g_currentProfile = nullptr;
    std::string path = GetProfilePath(name);
    FollowFailure(path, std::string());
    // The file goes only once the index no longer lists the player; otherwise a restart would show
    // the player again, with the progress intact.
    if (SaveIndex()) {
        if (platform::PathExists(path) && !DeleteFile(path))
            ZT_LOG(1, "The profile file %s could not be removed", path.c_str());
    } else {
        ZT_LOG(1, "The profile file %s is kept: the index could not be written", path.c_str());
    }
    delete profile;
    return true;
}
