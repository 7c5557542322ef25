#pragma once
// One player's saved progress. The game derives its own record from cProfile and decides what the
// profile file holds; the profile manager decides where and how safely it is stored.

#include <cstdint>
#include <string>

class cGameObject;
class cStream;

class cProfile {
public:
    // How much of the file the last read took, for telling the player what became of a damaged file.
    enum class eFileRead {
        Whole,        // every field, and nothing after them
        Part,         // some fields; the others keep their values
        Nothing,      // no field (a file of zeros, cut before its first field, or unreadable)
        WholeAndMore, // every field, and bytes after them that belong to none
    };

    cProfile() = default;
    cProfile(const cProfile&) = delete;
    cProfile& operator=(const cProfile&) = delete;

    // Called when the profile becomes the current one: reads its file.
    virtual void OnSelect();
    // Saves the profile file through the profile manager; false when the old file was kept.
    virtual bool Save();
    // Writes the content; false when a write failed.
    virtual bool Write(cStream& stream);
    // Reads the profile file when there is one; a missing file leaves the content as it is.
    virtual void Load();
    // Reads the content; false when the data was cut off or invalid (what was read whole is kept).
    virtual bool Read(cStream& stream);
    // Fills a list entry of the profile window with the profile's details.
    virtual void ShowInfo(cGameObject* entry);
    virtual ~cProfile();

    const std::u16string& GetName() const { return m_name; }
    void SetName(const std::u16string& name) { m_name = name; }

    // The file on disk could not be read whole when last loaded: it is copied aside before the next
    // save replaces it, so nothing that might still be recovered is overwritten.
    bool IsDamaged() const { return m_damaged; }
    void SetDamaged(bool damaged) { m_damaged = damaged; }
    // The index lists this player, so a file is expected: one that is missing when the file is read is
    // lost progress, not a player who has not saved yet.
    void SetListed(bool listed) { m_listed = listed; }
    bool IsFileMissing() const { return m_fileMissing; }
    eFileRead GetFileRead() const { return m_fileRead; }
    // The bytes after the record when the file was read whole and more.
    uint32_t GetBytesAfterRecord() const { return m_bytesAfterRecord; }
    // A tag under which the file is copied aside before the next save replaces it (a file of an earlier data
    // version kept in place); empty when none.
    const std::string& GetCopyTag() const { return m_copyTag; }
    void SetCopyTag(const std::string& tag) { m_copyTag = tag; }

protected:
    // Read tells so when not one field could be read: the record is then as a new player's.
    void NoteNothingRead() { m_nothingRead = true; }
    // A check made after the file was read found part of it damaged: the file counts as read in part, and
    // unless its damage was noted when it was read, it is noted now (copied aside, the player told).
    void NoteDamagedAfterRead();

private:
    // The file at the path could be read only in part: logged, and it is to be copied aside.
    void NoteReadInPart(const std::string& path);

    std::u16string m_name;
    std::string m_copyTag;
    bool m_damaged = false;
    bool m_listed = false;
    bool m_fileMissing = false;
    bool m_nothingRead = false;
    eFileRead m_fileRead = eFileRead::Whole;
    uint32_t m_bytesAfterRecord = 0;
};

// Wide strings of the profile files: a 32-bit little-endian count of UTF-16 units, then the units,
// 2 bytes each. Reading refuses a count larger than the bytes left and leaves the text unchanged.
bool ReadWideString(cStream& stream, std::u16string& text);
bool WriteWideString(cStream& stream, const std::u16string& text);
