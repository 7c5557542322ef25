#pragma once
// The list of player profiles: creates, selects, renames and deletes them, remembers the current one
// and keeps the index "profiles.data" beside one file per player in the settings folder. Every file
// is written whole to "temp_file", flushed to disk and only then renamed over the old one; anything
// that cannot be read is moved or copied aside under a backup name instead of being destroyed.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "source/delegate.h"
#include "source/name_hash.h"
#include "source/profile.h"
#include "source/singleton.h"

class cMemoryStream;
namespace platform {
struct sDirEntry;
}

// Optional observer of the list; it may keep a block of its own in the index.
class cProfileListener {
public:
    virtual ~cProfileListener() = default;
    virtual void WriteIndexBlock(cStream& stream) = 0;
    // False when the block was damaged.
    virtual bool ReadIndexBlock(cStream& stream) = 0;
    virtual void OnProfileCreated(cProfile* profile) = 0;
    virtual void OnProfileRenamed(cProfile* profile, const std::u16string& oldName) = 0;
    virtual void OnProfileDeleted(cProfile* profile) = 0;
};

typedef cProfile* (*ProfileFactory)();

// A save that could not be made, for telling the player.
struct sSaveFailure {
    int error = 0;    // the system's error code
    std::string path; // the file that was not written
};

// A current player's file that was damaged or missing when it was read, for telling the player.
struct sDamagedProfile {
    std::u16string name;
    std::string path;     // the player's file
    std::string copy;     // where the whole damaged file is kept; empty when no copy could be made
    bool missing = false; // no file at all
    cProfile::eFileRead read = cProfile::eFileRead::Part;
    uint32_t bytesAfterRecord = 0; // when read whole and more
};

// A list of players that was mended at the start, for telling the player what was wrong with it.
struct sMendedIndex {
    std::string copy;       // where the damaged list is kept (the list itself when it could not be set aside)
    bool unreadable = false; // part of the list could not be read: it was made again from the players' files
    bool missing = false;    // there was no list beside the players' files: it was made from them; no copy
    // Entries whose file is missing, each dropped for the player found from a file that it stood for: the
    // entry's name, then the player's.
    std::vector<std::pair<std::u16string, std::u16string>> replaced;
    bool currentLost = false; // the list's current player is none of the players
};

// Why a create or rename was refused.
enum eProfileError {
    kProfileOk = 0,
    kProfileNameEmpty,
    kProfileNameTooLong, // its file name would pass the file system's limit
    kProfileNameTaken,   // a profile has that name, or a name that maps to the same file
    kProfileNotFound,
    kProfileFileError, // the files could not be written; nothing was changed
};

class cProfileManager : public Singletone<cProfileManager> {
public:
    static const char* const kIndexName;   // "profiles.data"
    static const char* const kTempName;    // "temp_file"
    static const char* const kExtension;   // ".profile"
    static const size_t kMaxFileNameBytes; // longest file name the file systems take
    static const uint32_t kMaxFileBytes;   // larger index or profile files are taken as damaged

    cProfileManager();
    ~cProfileManager() override;

    // Stores the three, reads the settings folder from "engine_directory" and loads the index.
    void Init(ProfileFactory factory, cProfileListener* listener, uint32_t version);

    bool CreateProfile(const std::u16string& name, eProfileError* error = nullptr);
    bool SelectProfile(const std::u16string& name);
    bool RenameProfile(const std::u16string& oldName, const std::u16string& newName,
                       eProfileError* error = nullptr);
    bool DeleteProfile(const std::u16string& name);
    // Clears the list, appends every name in order; true when there is at least one.
    bool GetNames(std::vector<std::u16string>& names) const;
    // The named profile's ShowInfo, or the show-info fallback when there is no such profile.
    void ShowProfileInfo(const std::u16string& name, cGameObject* entry);
    // Whether a new profile could take this name (kProfileOk when it could).
    eProfileError CheckNewName(const std::u16string& name) const;

    // Writes the profile file; false (logged) when the previous file was kept.
    bool SaveProfile(cProfile* profile);
    std::string GetProfilePath(const cProfile* profile) const;
    std::string GetProfilePath(const std::u16string& name) const;
    // The decimal values of the name's UTF-8 bytes, then ".profile".
    static std::string GetProfileFileName(const std::u16string& name);
    // The name back from a profile file name; false when the file name is not one a name of printable
    // characters gives.
    static bool NameFromFileName(const std::string& fileName, std::u16string& name);

    void LoadIndex();
    bool SaveIndex();
    // Makes the profile current: the outgoing one saves itself, the new one reads its file.
    void SetCurrent(cProfile* profile);

    // The listed profile of that name, null when none. A listed player is made only when first asked for, so
    // a list naming thousands of players who never saved costs their names, not a game state each.
    cProfile* FindProfile(const std::u16string& name);
    size_t GetProfileCount() const { return m_profiles.size(); }
    const std::string& GetFolder() const { return m_folder; }
    std::string GetIndexPath() const { return MakePath(kIndexName); }
    uint32_t GetVersion() const { return m_version; }
    // The last index save failed; the next successful profile save tries again.
    bool IsIndexDirty() const { return m_indexDirty; }

    void SetDebugMode(bool on) { m_debugMode = on; }
    bool GetDebugMode() const { return m_debugMode; }
    void SetCreateHandler(const cDelegateHolder<const std::u16string&>& handler) {
        m_createHandler = handler;
    }
    void SetShowInfoFallback(const cDelegateHolder<cGameObject*>& fallback) { m_showInfoFallback = fallback; }

    // Writes the bytes to "temp_file" in the settings folder, checking every write and flushing to
    // disk, then renames it over the target. On failure the target is untouched and false is logged.
    bool WriteFileSafely(const std::string& target, const char* data, uint32_t size);
    // A free name beside the file: the path, ".", the tag, ".bak", with a number when that is taken.
    // Empty when no free name is found.
    static std::string MakeBackupPath(const std::string& path, const std::string& tag);
    // Renames the file to a backup name beside it (logged); false when it stays in place. The backup's path
    // goes to `moved` when given.
    bool MoveAside(const std::string& path, const std::string& tag, std::string* moved = nullptr);
    // Copies the file to a backup name beside it (logged); false when no copy was made. The copy's path
    // goes to `copy` when given.
    bool CopyAside(const std::string& path, const std::string& tag, std::string* copy = nullptr);
    // Copies through "temp_file" like WriteFileSafely; false (logged) leaves the target untouched.
    bool CopyFileSafely(const std::string& source, const std::string& target);
    // Reads a whole file of at most kMaxFileBytes; false when it cannot be read whole.
    bool ReadWholeFile(const std::string& path, cMemoryStream& out) const;

    // The first save that failed after good ones, once: true and the failure when the player has not been
    // told of it. A save failing again is not told again; once every file that failed has been saved,
    // nothing is left to tell and the next failure is told anew.
    bool TakeSaveFailure(sSaveFailure& failure);
    // The system's error code of the last write that failed; 0 when none did.
    int GetLastWriteError() const { return m_lastWriteError; }
    // The profile made current found its file damaged or missing: a damaged file is copied aside at once,
    // so that the player can be told where it is kept, and the player is to be told once.
    void NoteDamagedProfile(cProfile* profile);
    // True and the damage when the player has not been told of it yet.
    bool TakeDamagedProfile(sDamagedProfile& damage);
    // The index could not be read whole at the start, or named players that are not there, and the list was
    // made again with the players' files: true once, with what was wrong and where the damaged index is kept.
    bool TakeRebuiltIndex(sMendedIndex& mended);
    // Listed players whose file was missing at the start and who are not current (the current one is told as
    // a damaged profile): true once, with their names.
    bool TakeMissingEntries(std::vector<std::u16string>& names);
    // Some file could not be saved and has not been saved since.
    bool IsSaveFailing() const { return !m_failingFiles.empty(); }

private:
    std::string MakePath(const std::string& fileName) const;
    // Every write of the settings folder reports here, so the player hears of a failure once. A file that
    // is saved again later (the index, a profile) stays failing until it is; savedAgain false for one that
    // is not.
    void NoteSave(const std::string& path, bool saved, int error, bool savedAgain = true);
    // A player's unsaved file follows the player: to the new file after a rename, away with a delete (an
    // empty newPath), so that it cannot keep every later failure untold.
    void FollowFailure(const std::string& oldPath, const std::string& newPath);
    // The old index could not be kept aside: it is not overwritten, and saving it is a failure to tell.
    void LockIndex();
    // A damaged index is copied beside the one written next, and stays in place until that one is written
    // whole, so that a kill or a full disk in between still leaves a list; when no copy can be made the index
    // is locked; one that could not be read whole is moved aside then. Either way the player is to be told the
    // list was made again. `unreadable` when part of it could not be read (not only named what is not there).
    void KeepDamagedIndex(const std::string& tag, bool unreadable, bool readWhole = true);
    // The entries of the settings folder named "*.profile", files and folders, by name: the one look at the
    // folder a start takes, however many players the list names.
    std::vector<platform::sDirEntry> ListProfileFiles() const;
    // Lists every player not listed yet whose profile file lies in the folder (named by the file's name),
    // whole or not: one whose file is not whole is told so when chosen. With a tag (files of another data
    // version) a file that is not whole is moved aside under it instead.
    // The index's current name, when given, is made current once the players are listed. `rebuilt` when the
    // index could not tell who plays: the index is then written again whatever is found, and with nobody
    // current the player whose file was saved last is made current. Otherwise the index is written only when
    // a player was found. Players found are returned.
    size_t FindPlayersInFiles(const std::vector<platform::sDirEntry>& files, const std::string& asideTag,
                              bool rebuilt = true, const std::u16string& currentName = std::u16string());
    // An entry whose file is missing and a player found from a file no entry names are one player whose name
    // changed in the list: the same length and one character changed; in a list damaged elsewhere also a
    // length one off, which cuts the last character or takes one of the next field.
    static bool AlikeNames(const std::u16string& entry, const std::u16string& found, bool damagedList);
    // The listed player whose profile file, among those in the folder, was written last, or null.
    cProfile* FindLastSaved(const std::vector<platform::sDirEntry>& files);
    // When the index's version cannot be used: copies it aside, lists the players whose files read whole
    // and moves the other profile files aside.
    void SetAsideForVersion(const std::vector<platform::sDirEntry>& files, const std::string& tag);
    // Removes a file that a profile of this name would otherwise inherit.
    bool ClearStaleFile(const std::string& path);
    void DeleteAllProfiles();
    // The list and the file names it uses change together.
    void AddEntry(const std::u16string& name, cProfile* profile);
    void AddEntry(const std::u16string& name, cProfile* profile, const std::string& fileName);
    // CheckNewName with the name's file name made already.
    eProfileError CheckNewName(const std::u16string& name, const std::string& fileName) const;
    void RemoveEntry(const std::u16string& name);

    bool m_debugMode = false;
    ProfileFactory m_factory = nullptr;
    std::map<std::u16string, cProfile*> m_profiles;
    // The profile file names of the listed names that do not read back from them (control characters): with
    // the names themselves they check a new name's file without building every listed one's.
    cNameSet m_oddFileNames;
    cProfileListener* m_listener = nullptr;
    uint32_t m_version = 0;
    cDelegateHolder<const std::u16string&> m_createHandler;
    cDelegateHolder<cGameObject*> m_showInfoFallback;

    std::string m_folder;
    // The old index could not be set aside: it is not overwritten while this is set.
    bool m_indexLocked = false;
    int m_indexLockError = 0;
    bool m_indexDirty = false;

    int m_lastWriteError = 0;
    std::set<std::string> m_failingFiles;
    sSaveFailure m_failure;
    bool m_failureUntold = false;
    sDamagedProfile m_damage;
    bool m_damageUntold = false;
    sMendedIndex m_mended;
    bool m_rebuiltUntold = false;
    // Listed at the start without a file.
    std::vector<std::u16string> m_missingEntries;
    bool m_missingUntold = false;
};

// The current profile, null when none is selected.
cProfile* GetCurrentProfile();
