// The profile list and its files: the index layout, the per-player file names, the create, select,
// rename and delete flows, and that no failure, damage or version change destroys saved progress.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <map>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>

#include "platform/files.h"
#include "source/binary_io.h"
#include "source/config.h"
#include "source/profile_manager.h"
#include "sources/win32/memory_stream.h"
#include "tests/support/byte_builder.h"
#include "tests/support/temp_folder.h"

namespace {

// A profile whose content is one string, counting what the manager makes it do.
class cNoteProfile : public cProfile {
public:
    std::string note = "new";
    int saves = 0;
    int loads = 0;

    bool Save() override {
        ++saves;
        return cProfile::Save();
    }
    void Load() override {
        ++loads;
        cProfile::Load();
    }
    bool Write(cStream& stream) override {
        cBinaryWriter out(stream);
        out.String(note);
        return out.Ok();
    }
    bool Read(cStream& stream) override {
        cBinaryReader in(stream);
        return in.String(note);
    }
};

// Profiles the manager has made: a player made for each name a list holds would cost a game state each.
size_t g_notesMade = 0;

cProfile* MakeNote() {
    ++g_notesMade;
    return new cNoteProfile();
}

std::string NoteFile(const std::string& note) {
    return cByteBuilder().Str(note).Bytes();
}

// Every cProfileListener call, in order, as text.
class cRecordingListener : public cProfileListener {
public:
    std::vector<std::string> calls;
    uint32_t block = 0xB10C;

    void WriteIndexBlock(cStream& stream) override {
        cBinaryWriter out(stream);
        out.U32(block);
    }
    bool ReadIndexBlock(cStream& stream) override {
        cBinaryReader in(stream);
        calls.push_back("read");
        return in.U32(block);
    }
    void OnProfileCreated(cProfile* profile) override { calls.push_back("created " + Name(profile)); }
    void OnProfileRenamed(cProfile* profile, const std::u16string& oldName) override {
        calls.push_back("renamed " + std::string(oldName.begin(), oldName.end()) + " " + Name(profile));
    }
    void OnProfileDeleted(cProfile* profile) override { calls.push_back("deleted " + Name(profile)); }

private:
    static std::string Name(cProfile* profile) {
        return std::string(profile->GetName().begin(), profile->GetName().end());
    }
};

// Lets writes go only up to `bytes` into any file: a save then fails part-way through.
// With 0 every write fails, as on a full disk.
class cFileSizeLimit {
public:
    explicit cFileSizeLimit(rlim_t bytes) {
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~cFileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int);
};

class ProfileManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(m_folder.Path().empty());
        cConfig::Instance()->SetValue("engine_directory", m_folder.Path());
    }
    void TearDown() override { delete cProfileManager::Peek(); }

    // A fresh manager reading the folder, as at a start of the game.
    cProfileManager* Start(uint32_t version = 8, cProfileListener* listener = nullptr) {
        delete cProfileManager::Peek();
        cProfileManager* manager = cProfileManager::Create();
        manager->Init(&MakeNote, listener, version);
        return manager;
    }
    cNoteProfile* Note(const std::u16string& name) {
        return static_cast<cNoteProfile*>(cProfileManager::Instance()->FindProfile(name));
    }
    cNoteProfile* Current() { return static_cast<cNoteProfile*>(GetCurrentProfile()); }
    std::string Path(const std::string& name) const { return m_folder / name; }
    std::string Read(const std::string& name) const { return cTempFolder::ReadFile(Path(name)); }
    bool Write(const std::string& name, const std::string& bytes) const {
        return cTempFolder::WriteFile(Path(name), bytes);
    }
    bool Exists(const std::string& name) const { return std::filesystem::exists(Path(name)); }
    // The file dated an hour back: another file was saved after it.
    static void SavedEarlier(const std::string& path) {
        std::filesystem::last_write_time(path,
                                         std::filesystem::last_write_time(path) - std::chrono::hours(1));
    }
    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_folder.Path()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    std::vector<std::u16string> Names() {
        std::vector<std::u16string> names;
        cProfileManager::Instance()->GetNames(names);
        return names;
    }
    static std::string Index(const std::vector<std::u16string>& names, const std::u16string& current,
                             uint32_t version = 8) {
        cByteBuilder bytes;
        bytes.Raw("PRFL").U32(version).U32(static_cast<uint32_t>(names.size()));
        for (const auto& name : names)
            bytes.Wide(name);
        return bytes.Wide(current).Bytes();
    }

    cTempFolder m_folder;
};

TEST_F(ProfileManagerTest, IndexIsWrittenByteExact) {
    cProfileManager* manager = Start();
    EXPECT_EQ(Files(), std::vector<std::string>{}); // nothing is written before the first change

    ASSERT_TRUE(manager->CreateProfile(u"\u00e9"));
    ASSERT_TRUE(manager->CreateProfile(u"A"));
    EXPECT_EQ(Read("profiles.data"), Index({u"A", u"\u00e9"}, u""));
    EXPECT_EQ(Read("profiles.data"), std::string("PRFL\x08\0\0\0\x02\0\0\0"
                                                 "\x01\0\0\0A\0"
                                                 "\x01\0\0\0\xe9\0"
                                                 "\0\0\0\0",
                                                 28));

    ASSERT_TRUE(manager->SelectProfile(u"\u00e9"));
    EXPECT_EQ(Read("profiles.data"), Index({u"A", u"\u00e9"}, u"\u00e9"));

    ASSERT_TRUE(manager->DeleteProfile(u"A"));
    ASSERT_TRUE(manager->DeleteProfile(u"\u00e9"));
    EXPECT_EQ(Read("profiles.data"), Index({}, u""));
    EXPECT_FALSE(Exists("temp_file"));
}

TEST_F(ProfileManagerTest, FileNamesAreTheDecimalUtf8Bytes) {
    struct {
        std::u16string name;
        std::string file;
    } cases[] = {
        {u"A", "65.profile"},
        {u"a", "97.profile"},
        {u"Ab1", "659849.profile"},
        {u"\u00e9", "195169.profile"},    // C3 A9
        {u"\u20ac", "226130172.profile"}, // E2 82 AC
        {u"\xd83d", "237160189.profile"}, // a lone surrogate is encoded by itself
        {u"\u0416\u0435\u043d\u044f", "208150208181208189209143.profile"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cProfileManager::GetProfileFileName(c.name), c.file);

    cProfileManager* manager = Start();
    for (const auto& c : cases) {
        ASSERT_TRUE(manager->CreateProfile(c.name));
        ASSERT_TRUE(manager->SelectProfile(c.name));
    }
    ASSERT_TRUE(manager->SelectProfile(u"A")); // the last one saves itself on the way out
    for (const auto& c : cases) {
        EXPECT_TRUE(Exists(c.file)) << c.file;
    }
}

TEST_F(ProfileManagerTest, NamesAreCaseSensitiveAndKeptApart) {
    cProfileManager* manager = Start();
    ASSERT_TRUE(manager->CreateProfile(u"A"));
    ASSERT_TRUE(manager->CreateProfile(u"a"));
    ASSERT_TRUE(manager->SelectProfile(u"A"));
    Current()->note = "upper";
    ASSERT_TRUE(manager->SelectProfile(u"a"));
    Current()->note = "lower";
    ASSERT_TRUE(manager->SelectProfile(u"A"));
    EXPECT_EQ(Read("65.profile"), NoteFile("upper"));
    EXPECT_EQ(Read("97.profile"), NoteFile("lower"));

    // Control characters can spell another name's digits: bytes 6 and 5 give "65" like "A".
    eProfileError error = kProfileOk;
    EXPECT_FALSE(manager->CreateProfile(u"\x06\x05", &error));
    EXPECT_EQ(error, kProfileNameTaken);
    EXPECT_EQ(Read("65.profile"), NoteFile("upper"));
}

TEST_F(ProfileManagerTest, CreateSelectAndRestart) {
    cProfileManager* manager = Start();
    std::u16string created;
    struct sHandler {
        std::u16string* out;
        std::string indexAtCall;
        std::string indexPath;
        void Created(const std::u16string& name) {
            *out = name;
            indexAtCall = cTempFolder::ReadFile(indexPath);
        }
    } handler{&created, "", Path("profiles.data")};
    manager->SetCreateHandler(MemberDelegate(&handler, &sHandler::Created));

    ASSERT_TRUE(manager->CreateProfile(u"Ann"));
    EXPECT_EQ(created, u"Ann");
    EXPECT_EQ(handler.indexAtCall, Index({u"Ann"}, u"")); // the index is saved before the handler runs
    EXPECT_EQ(Current(), nullptr);                        // the manager does not select it
    EXPECT_FALSE(Exists("65110110.profile"));             // nor write its file

    eProfileError error = kProfileOk;
    EXPECT_FALSE(manager->CreateProfile(u"Ann", &error));
    EXPECT_EQ(error, kProfileNameTaken);
    EXPECT_FALSE(manager->SelectProfile(u"Bob"));

    ASSERT_TRUE(manager->CreateProfile(u"Bob"));
    ASSERT_TRUE(manager->SelectProfile(u"Ann"));
    EXPECT_EQ(Current()->loads, 1);
    Current()->note = "ann's progress";
    ASSERT_TRUE(manager->SelectProfile(u"Bob")); // Ann saves herself on the way out
    EXPECT_EQ(Note(u"Ann")->saves, 1);
    EXPECT_EQ(Read("65110110.profile"), NoteFile("ann's progress"));

    // Selecting the current profile neither saves nor reloads it, but still writes the index.
    ASSERT_TRUE(std::filesystem::remove(Path("profiles.data")));
    ASSERT_TRUE(manager->SelectProfile(u"Bob"));
    EXPECT_EQ(Current()->saves, 0);
    EXPECT_EQ(Current()->loads, 1);
    EXPECT_EQ(Read("profiles.data"), Index({u"Ann", u"Bob"}, u"Bob"));

    ASSERT_TRUE(manager->SelectProfile(u"Ann"));
    manager = Start();
    EXPECT_EQ(Names(), (std::vector<std::u16string>{u"Ann", u"Bob"}));
    ASSERT_NE(Current(), nullptr);
    EXPECT_EQ(Current()->GetName(), u"Ann");
    EXPECT_EQ(Current()->note, "ann's progress");
    EXPECT_EQ(Note(u"Bob")->loads, 0); // only the current profile's file is read at start
}

TEST_F(ProfileManagerTest, RenameMovesTheFile) {
    cProfileManager* manager = Start();
    ASSERT_TRUE(manager->CreateProfile(u"A"));
    ASSERT_TRUE(manager->CreateProfile(u"B"));
    ASSERT_TRUE(manager->SelectProfile(u"A"));
    Current()->note = "a";
    ASSERT_TRUE(manager->SelectProfile(u"B"));
    Current()->note = "b";
    ASSERT_TRUE(manager->SelectProfile(u"A"));

    eProfileError error = kProfileOk;
    EXPECT_FALSE(manager->RenameProfile(u"A", u"B", &error));
    EXPECT_EQ(error, kProfileNameTaken);
    EXPECT_FALSE(manager->RenameProfile(u"Z", u"Y", &error));
    EXPECT_EQ(error, kProfileNotFound);
    EXPECT_FALSE(manager->RenameProfile(u"A", u"", &error));
    EXPECT_EQ(error, kProfileNameEmpty);
    EXPECT_EQ(Read("65.profile"), NoteFile("a"));
    EXPECT_EQ(Read("66.profile"), NoteFile("b"));

    ASSERT_TRUE(manager->RenameProfile(u"A", u"C", &error));
    EXPECT_EQ(error, kProfileOk);
    EXPECT_FALSE(Exists("65.profile"));
    EXPECT_EQ(Read("67.profile"), NoteFile("a"));
    EXPECT_EQ(Read("profiles.data"), Index({u"B", u"C"}, u"C")); // the current profile stays current
    EXPECT_EQ(Current()->GetName(), u"C");
    EXPECT_FALSE(Exists("temp_file"));

    manager = Start();
    EXPECT_EQ(Current()->note, "a");
}

TEST_F(ProfileManagerTest, DeleteRemovesTheFileAndTheCurrentProfileIsNotSaved) {
    cProfileManager* manager = Start();
    ASSERT_TRUE(manager->CreateProfile(u"A"));
    ASSERT_TRUE(manager->CreateProfile(u"B"));
    ASSERT_TRUE(manager->SelectProfile(u"A"));
    ASSERT_TRUE(manager->SelectProfile(u"B"));
    ASSERT_TRUE(Exists("65.profile"));

    EXPECT_FALSE(manager->DeleteProfile(u"C"));
    ASSERT_TRUE(manager->DeleteProfile(u"A"));
    EXPECT_FALSE(Exists("65.profile"));
    EXPECT_EQ(Current()->GetName(), u"B");

    ASSERT_TRUE(manager->DeleteProfile(u"B"));
    EXPECT_EQ(Current(), nullptr);
    EXPECT_FALSE(Exists("66.profile")); // not saved on the way out
    EXPECT_EQ(Read("profiles.data"), Index({}, u""));
    std::vector<std::u16string> names{u"stale"};
    EXPECT_FALSE(manager->GetNames(names));
    EXPECT_TRUE(names.empty());
}

TEST_F(ProfileManagerTest, NamesThatCannotBeFilesAreRefused) {
    cProfileManager* manager = Start();
    // 'z' gives three digits, 'A' two: 81 z and 2 A make a 247-digit name, ".profile" brings it to 255.
    std::u16string longest = std::u16string(81, u'z') + u"AA";
    ASSERT_EQ(cProfileManager::GetProfileFileName(longest).size(), 255u);

    eProfileError error = kProfileOk;
    EXPECT_FALSE(manager->CreateProfile(u"", &error));
    EXPECT_EQ(error, kProfileNameEmpty);
    EXPECT_FALSE(manager->CreateProfile(longest + u"A", &error));
    EXPECT_EQ(error, kProfileNameTooLong);
    EXPECT_EQ(manager->CheckNewName(longest + u"A"), kProfileNameTooLong);
    EXPECT_EQ(Names(), std::vector<std::u16string>{});

    ASSERT_TRUE(manager->CreateProfile(longest, &error));
    ASSERT_TRUE(manager->SelectProfile(longest));
    EXPECT_TRUE(manager->SaveProfile(Current())); // the file system takes the longest name
    EXPECT_FALSE(manager->RenameProfile(longest, longest + u"A", &error));
    EXPECT_EQ(error, kProfileNameTooLong);
    EXPECT_EQ(Current()->GetName(), longest);

    // Its damaged file still finds a backup name within the limit.
    std::string path = manager->GetProfilePath(longest);
    std::string backup = cProfileManager::MakeBackupPath(path, "damaged");
    EXPECT_LE(backup.size() - m_folder.Path().size() - 1, 255u);
    EXPECT_TRUE(manager->CopyAside(path, "damaged"));
}

TEST_F(ProfileManagerTest, FilesTheListLostAreListedWholeOrNot) {
    // Files the index does not list: a whole one, and one cut short.
    Write("65.profile", NoteFile("progress of A"));
    const std::string cut = NoteFile("progress of B").substr(0, 9);
    Write("66.profile", cut);
    Write("profiles.data", Index({}, u""));
    cProfileManager* manager = Start();
    // Both are listed at the start, though the index is whole.
    EXPECT_EQ(Names(), (std::vector<std::u16string>{u"A", u"B"}));
    EXPECT_FALSE(Exists("65.profile.stale.bak"));
    EXPECT_EQ(Read("profiles.data"), Index({u"A", u"B"}, u""));
    EXPECT_EQ(manager->CreateProfile(u"A"), false);
    ASSERT_TRUE(manager->SelectProfile(u"A"));
    EXPECT_EQ(Current()->note, "progress of A");
    EXPECT_EQ(Read("66.profile"), cut) << "the damaged file as it was until chosen";

    // Chosen, the damaged file is kept aside as it is read, and told.
    ASSERT_TRUE(manager->SelectProfile(u"B"));
    EXPECT_EQ(Read("66.profile.damaged.bak"), cut);
    sDamagedProfile damage;
    ASSERT_TRUE(manager->TakeDamagedProfile(damage));
    EXPECT_EQ(damage.name, u"B");
    Current()->note = "played on";
    ASSERT_TRUE(manager->SaveProfile(Current()));
    EXPECT_EQ(Read("66.profile.damaged.bak"), cut);
    EXPECT_EQ(Read("66.profile"), NoteFile("played on"));

    // A file put in the folder while the game runs: typing its name continues with it.
    Write("67.profile", NoteFile("progress of C"));
    ASSERT_TRUE(manager->CreateProfile(u"C"));
    ASSERT_TRUE(manager->SelectProfile(u"C"));
    EXPECT_EQ(Current()->note, "progress of C");
}

TEST_F(ProfileManagerTest, RenamingOntoAStaleFileSetsItAside) {
    // A file put in the folder while the game runs (one there at the start is a player, listed).
    cProfileManager* manager = Start();
    Write("66.profile", NoteFile("another old file"));

    // Renaming a profile that has no file yet onto a stale file must not pick the stale file up.
    ASSERT_TRUE(manager->CreateProfile(u"C"));
    ASSERT_TRUE(manager->RenameProfile(u"C", u"B"));
    EXPECT_EQ(Read("66.profile.stale.bak"), NoteFile("another old file"));
    EXPECT_FALSE(Exists("66.profile"));
    ASSERT_TRUE(manager->SelectProfile(u"B"));
    EXPECT_EQ(Current()->note, "new");

    // A second stale file of the same name gets a numbered backup: earlier backups are never replaced.
    ASSERT_TRUE(manager->CreateProfile(u"D"));
    ASSERT_TRUE(manager->DeleteProfile(u"B"));
    Write("66.profile", NoteFile("again"));
    ASSERT_TRUE(manager->RenameProfile(u"D", u"B"));
    EXPECT_EQ(Read("66.profile.stale.bak"), NoteFile("another old file"));
    EXPECT_EQ(Read("66.profile.stale-2.bak"), NoteFile("again"));
}

TEST_F(ProfileManagerTest, ListenerKeepsItsBlockAndHearsEveryChange) {
    cRecordingListener listener;
    cProfileManager* manager = Start(8, &listener);
    ASSERT_TRUE(manager->CreateProfile(u"A"));
    ASSERT_TRUE(manager->RenameProfile(u"A", u"B"));
    ASSERT_TRUE(manager->DeleteProfile(u"B"));
    ASSERT_TRUE(manager->CreateProfile(u"C"));
    EXPECT_EQ(listener.calls,
              (std::vector<std::string>{"created A", "renamed A B", "deleted B", "created C"}));
    EXPECT_EQ(Read("profiles.data"),
              cByteBuilder().Raw("PRFL").U32(8).U32(0xB10C).U32(1).Wide(u"C").Wide(u"").Bytes());

    cRecordingListener second;
    second.block = 0;
    Start(8, &second);
    EXPECT_EQ(second.calls, std::vector<std::string>{"read"});
    EXPECT_EQ(second.block, 0xB10Cu);
    EXPECT_EQ(Names(), std::vector<std::u16string>{u"C"});
}

TEST_F(ProfileManagerTest, ShowInfoFallsBackForUnknownNames) {
    struct sInfoProfile : cNoteProfile {
        cGameObject* shown = nullptr;
        void ShowInfo(cGameObject* entry) override { shown = entry; }
    };
    delete cProfileManager::Peek();
    cProfileManager* manager = cProfileManager::Create();
    manager->Init([]() -> cProfile* { return new sInfoProfile(); }, nullptr, 8);
    ASSERT_TRUE(manager->CreateProfile(u"A"));

    int entryA = 0, entryB = 0;
    auto* a = reinterpret_cast<cGameObject*>(&entryA);
    auto* b = reinterpret_cast<cGameObject*>(&entryB);
    manager->ShowProfileInfo(u"", b); // no fallback set: nothing happens

    static cGameObject* fallbackGot = nullptr;
    manager->SetShowInfoFallback(StaticDelegate(+[](cGameObject* entry) { fallbackGot = entry; }));
    manager->ShowProfileInfo(u"A", a);
    manager->ShowProfileInfo(u"", b);
    EXPECT_EQ(static_cast<sInfoProfile*>(manager->FindProfile(u"A"))->shown, a);
    EXPECT_EQ(fallbackGot, b);
}

// ---------------------------------------------------------------------------------------------------
// Failed saves

TEST_F(ProfileManagerTest, FailedWritesKeepThePreviousFiles) {
    cProfileManager* manager = Start();
    ASSERT_TRUE(manager->CreateProfile(u"A"));
    ASSERT_TRUE(manager->SelectProfile(u"A"));
    Current()->note = "saved";
    ASSERT_TRUE(manager->SaveProfile(Current()));
    const std::string index = Read("profiles.data");

    const std::string big(200000, 'x');
    Current()->note = big;
    {
        cFileSizeLimit full(0);
        EXPECT_FALSE(manager->SaveProfile(Current()));
        EXPECT_FALSE(manager->SaveIndex());
    }
    EXPECT_EQ(Read("65.profile"), NoteFile("saved"));
    EXPECT_EQ(Read("profiles.data"), index);
    {
        // The file system stops the write part-way through.
        cFileSizeLimit limit(4096);
        EXPECT_FALSE(manager->SaveProfile(Current()));
    }
    EXPECT_EQ(Read("65.profile"), NoteFile("saved"));
    EXPECT_FALSE(Exists("temp_file"));
    ASSERT_TRUE(manager->SaveProfile(Current()));
    EXPECT_TRUE(Read("65.profile") == NoteFile(big));
    Current()->note = "saved";
    ASSERT_TRUE(manager->SaveProfile(Current()));

    // The rename over the old file fails when something that is not a file sits there.
    ASSERT_TRUE(manager->CreateProfile(u"B"));
    ASSERT_TRUE(manager->SelectProfile(u"B"));
    std::filesystem::create_directories(Path("66.profile/inside"));
    EXPECT_FALSE(manager->SaveProfile(Current()));
    EXPECT_TRUE(std::filesystem::is_directory(Path("66.profile/inside")));
    EXPECT_FALSE(Exists("temp_file"));
    ASSERT_TRUE(manager->SelectProfile(u"A"));

    manager = Start();
    ASSERT_TRUE(manager->SelectProfile(u"A"));
    EXPECT_EQ(Current()->note, "saved");
}

TEST_F(ProfileManagerTest, AFailedIndexWriteLosesNothing) {
    cProfileManager* manager = Start();
    ASSERT_TRUE(manager->CreateProfile(u"A"));
    ASSERT_TRUE(manager->SelectProfile(u"A"));
    Current()->note = "a";
    ASSERT_TRUE(manager->SaveProfile(Current()));
    const std::string index = Index({u"A"}, u"A");
    ASSERT_EQ(Read("profiles.data"), index);

    {
        cFileSizeLimit full(0);
        // The profile is made; the index owes it.
        ASSERT_TRUE(manager->CreateProfile(u"C"));
        EXPECT_TRUE(manager->IsIndexDirty());
        EXPECT_EQ(Read("profiles.data"), index);

        // A rename that cannot be recorded is undone.
        eProfileError error = kProfileOk;
        EXPECT_FALSE(manager->RenameProfile(u"C", u"D", &error));
        EXPECT_EQ(error, kProfileFileError);
        EXPECT_EQ(Names(), (std::vector<std::u16string>{u"A", u"C"}));
        EXPECT_EQ(manager->FindProfile(u"C")->GetName(), u"C");
        // So is one whose file cannot be copied.
        EXPECT_FALSE(manager->RenameProfile(u"A", u"B", &error));
        EXPECT_EQ(error, kProfileFileError);
        EXPECT_EQ(Read("65.profile"), NoteFile("a"));
        EXPECT_FALSE(Exists("66.profile"));

        // A deletion that cannot be recorded keeps the file: a restart shows the player intact.
        ASSERT_TRUE(manager->DeleteProfile(u"A"));
        EXPECT_EQ(Read("65.profile"), NoteFile("a"));
        EXPECT_EQ(Read("profiles.data"), index);
    }
    // The next successful profile save writes the index it owes.
    ASSERT_TRUE(manager->SaveProfile(manager->FindProfile(u"C")));
    EXPECT_FALSE(manager->IsIndexDirty());
    EXPECT_EQ(Read("profiles.data"), Index({u"C"}, u""));
}

TEST_F(ProfileManagerTest, ADamagedProfileFileIsKeptBeforeItIsReplaced) {
    cProfileManager* manager = Start();
    ASSERT_TRUE(manager->CreateProfile(u"A"));
    const std::string damaged = NoteFile("progress").substr(0, 7);
    Write("65.profile", damaged);

    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(manager->SelectProfile(u"A"));
    std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("65.profile is damaged"), std::string::npos) << log;
    EXPECT_EQ(Read("65.profile.damaged.bak"), damaged) << "kept as it is read";
    EXPECT_EQ(Current()->note, "new");

    Current()->note = "played on";
    ASSERT_TRUE(manager->SaveProfile(Current()));
    EXPECT_EQ(Read("65.profile.damaged.bak"), damaged);
    EXPECT_EQ(Read("65.profile"), NoteFile("played on"));
    ASSERT_TRUE(manager->SaveProfile(Current())); // one backup per damage
    EXPECT_FALSE(Exists("65.profile.damaged-2.bak"));

    // A file that cannot be read at all is never overwritten.
    ASSERT_TRUE(manager->CreateProfile(u"B"));
    std::filesystem::create_directory(Path("66.profile"));
    ASSERT_TRUE(manager->SelectProfile(u"B"));
    EXPECT_TRUE(Current()->IsDamaged());
    EXPECT_FALSE(manager->SaveProfile(Current()));
    EXPECT_TRUE(std::filesystem::is_directory(Path("66.profile")));
}

// ---------------------------------------------------------------------------------------------------
// Reading the index

TEST_F(ProfileManagerTest, AnIndexOfAnotherVersionIsSetAsideAndTheWholeFilesAreListed) {
    struct {
        uint32_t version;
        std::string tag;
        std::string logged;
    } cases[] = {
        {7, "v7", "older data version 7"},
        {9, "v9", "unknown data version 9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        cTempFolder folder;
        cConfig::Instance()->SetValue("engine_directory", folder.Path());
        const std::string index = Index({u"A", u"B"}, u"A", c.version);
        cTempFolder::WriteFile(folder / "profiles.data", index);
        cTempFolder::WriteFile(folder / "65.profile", NoteFile("a"));
        cTempFolder::WriteFile(folder / "66.profile", NoteFile("b"));
        SavedEarlier(folder / "65.profile");

        // A file this version cannot read whole.
        const std::string other = NoteFile("c") + "more of another format";
        cTempFolder::WriteFile(folder / "67.profile", other);

        ::testing::internal::CaptureStderr();
        cProfileManager* manager = Start();
        std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        // B played last and plays on.
        ASSERT_NE(Current(), nullptr);
        EXPECT_EQ(Current()->note, "b");

        // The index is set aside and written again with the players whose files read whole; those files stay.
        EXPECT_EQ(cTempFolder::ReadFile(folder / ("profiles.data." + c.tag + ".bak")), index);
        EXPECT_EQ(Names(), (std::vector<std::u16string>{u"A", u"B"}));
        EXPECT_EQ(cTempFolder::ReadFile(folder / "profiles.data"), Index({u"A", u"B"}, u"B"));
        EXPECT_EQ(cTempFolder::ReadFile(folder / "65.profile"), NoteFile("a"));
        EXPECT_EQ(cTempFolder::ReadFile(folder / "66.profile"), NoteFile("b"));
        EXPECT_EQ(cTempFolder::ReadFile(folder / ("67.profile." + c.tag + ".bak")), other);
        EXPECT_FALSE(std::filesystem::exists(folder / "67.profile"));
        // The player is told the list was made again, and where the old one is.
        sMendedIndex mended;
        ASSERT_TRUE(manager->TakeRebuiltIndex(mended));
        EXPECT_TRUE(mended.unreadable);
        EXPECT_EQ(mended.copy, folder / ("profiles.data." + c.tag + ".bak"));

        ASSERT_TRUE(manager->SelectProfile(u"A"));
        EXPECT_EQ(Current()->note, "a");
        // A file kept in place is copied aside before the first save writes over it, once; B, saved as A
        // became current, too.
        EXPECT_EQ(cTempFolder::ReadFile(folder / ("66.profile." + c.tag + ".bak")), NoteFile("b"));
        Current()->note = "a played on";
        ASSERT_TRUE(manager->SaveProfile(Current()));
        ASSERT_TRUE(manager->SaveProfile(Current()));
        EXPECT_EQ(cTempFolder::ReadFile(folder / ("65.profile." + c.tag + ".bak")), NoteFile("a"));
        EXPECT_EQ(cTempFolder::ReadFile(folder / "65.profile"), NoteFile("a played on"));
        EXPECT_FALSE(std::filesystem::exists(folder / ("65.profile." + c.tag + "-2.bak")));
        // A player whose file was set aside starts afresh; the backup stays.
        ASSERT_TRUE(manager->CreateProfile(u"C"));
        ASSERT_TRUE(manager->SelectProfile(u"C"));
        EXPECT_EQ(Current()->note, "new");
        EXPECT_EQ(cTempFolder::ReadFile(folder / ("67.profile." + c.tag + ".bak")), other);
        delete cProfileManager::Peek();
    }
}

TEST_F(ProfileManagerTest, IndexCutAtEveryByte) {
    const std::string index = Index({u"Ann", u"Bo", u"Cy"}, u"Bo");
    Write("65110110.profile", NoteFile("ann"));
    Write("66111.profile", NoteFile("bo"));
    SavedEarlier(Path("65110110.profile"));
    // Where each complete name ends: a name is listed once the file holds all of it.
    const size_t nameEnds[] = {12 + 10, 12 + 10 + 8, 12 + 10 + 8 + 8};
    for (size_t length = 0; length < index.size(); ++length) {
        SCOPED_TRACE(length);
        std::filesystem::remove(Path("profiles.data.damaged.bak"));
        std::filesystem::remove(Path("profiles.data.unreadable.bak"));
        const std::string cut = index.substr(0, length);
        Write("profiles.data", cut);
        ::testing::internal::CaptureStderr();
        Start();
        std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find("profiles.data"), std::string::npos);

        // Ann and Bo have whole files and are always listed; Cy, who has none, once the cut index names him.
        std::vector<std::u16string> listed{u"Ann", u"Bo"};
        if (length >= nameEnds[2])
            listed.push_back(u"Cy");
        EXPECT_EQ(Names(), listed);
        // The current name is the last field, never complete here: Bo, who played last, is current.
        EXPECT_EQ(Read("profiles.data"), Index(listed, u"Bo"));
        ASSERT_NE(Current(), nullptr);
        EXPECT_EQ(Current()->note, "bo");

        // Nothing that was read is lost: the cut file is kept beside the next index.
        if (length < 4)
            EXPECT_EQ(Read("profiles.data.damaged.bak"), cut);
        else if (length < 8)
            EXPECT_EQ(Read("profiles.data.unreadable.bak"), cut);
        else
            EXPECT_EQ(Read("profiles.data.damaged.bak"), cut);
        EXPECT_EQ(Read("65110110.profile"), NoteFile("ann"));
        EXPECT_EQ(Read("66111.profile"), NoteFile("bo"));
    }
    Write("profiles.data", index);
    cProfileManager* manager = Start();
    EXPECT_EQ(manager->GetProfileCount(), 3u);
    ASSERT_NE(Current(), nullptr);
    EXPECT_EQ(Current()->note, "bo");
}

TEST_F(ProfileManagerTest, ATakenFileNameIsFreedByRenameAndDelete) {
    cProfileManager* manager = Start();
    ASSERT_TRUE(manager->CreateProfile(u"A"));
    EXPECT_EQ(manager->CheckNewName(u"\x06\x05"), kProfileNameTaken); // 65.profile
    ASSERT_TRUE(manager->RenameProfile(u"A", u"B"));
    EXPECT_EQ(manager->CheckNewName(u"\x06\x05"), kProfileOk);
    EXPECT_EQ(manager->CheckNewName(u"\x06\x06"), kProfileNameTaken); // 66.profile
    ASSERT_TRUE(manager->DeleteProfile(u"B"));
    EXPECT_EQ(manager->CheckNewName(u"\x06\x06"), kProfileOk);
    Write("profiles.data", Index({u"A"}, u""));
    manager->LoadIndex();
    EXPECT_EQ(manager->CheckNewName(u"\x06\x05"), kProfileNameTaken);
}

TEST_F(ProfileManagerTest, ALargeIndexLoadsInOnePass) {
    // Checking each name against every listed one made this take minutes.
    std::vector<std::u16string> names;
    for (int i = 0; i < 40000; ++i) {
        std::string digits = std::to_string(i);
        names.emplace_back(digits.begin(), digits.end());
    }
    Write("profiles.data", Index(names, u"39999"));
    Start();
    EXPECT_EQ(cProfileManager::Instance()->GetProfileCount(), names.size());
    ASSERT_NE(Current(), nullptr);
    EXPECT_EQ(Current()->GetName(), u"39999");
}

TEST_F(ProfileManagerTest, DamagedIndexFieldsAreRefused) {
    struct {
        const char* what;
        std::string bytes;
        std::vector<std::u16string> listed;
    } cases[] = {
        {"huge count",
         cByteBuilder().Raw("PRFL").U32(8).U32(0xFFFFFFFF).Wide(u"A").Wide(u"").Bytes(),
         {u"A"}},
        {"count past the end",
         cByteBuilder().Raw("PRFL").U32(8).U32(3).Wide(u"A").Wide(u"B").Bytes(),
         {u"A", u"B"}},
        {"huge name", cByteBuilder().Raw("PRFL").U32(8).U32(2).Wide(u"A").U32(0x7FFFFFFF).Bytes(), {u"A"}},
        {"duplicate name",
         cByteBuilder().Raw("PRFL").U32(8).U32(3).Wide(u"A").Wide(u"A").Wide(u"B").Wide(u"A").Bytes(),
         {u"A", u"B"}},
        {"empty name",
         cByteBuilder().Raw("PRFL").U32(8).U32(2).Wide(u"").Wide(u"B").Wide(u"").Bytes(),
         {u"B"}},
        {"same file",
         cByteBuilder().Raw("PRFL").U32(8).U32(2).Wide(u"A").Wide(u"\x06\x05").Wide(u"").Bytes(),
         {u"A"}},
        {"bad magic", cByteBuilder().Raw("PRFX").U32(8).U32(1).Wide(u"A").Wide(u"").Bytes(), {}},
        // The list ends with the current name: what follows it is a count or a length gone wrong.
        {"bytes after the current name", Index({u"A"}, u"A") + "xx", {u"A"}},
        {"count one short, a name read as the current one",
         cByteBuilder().Raw("PRFL").U32(8).U32(1).Wide(u"A").Wide(u"B").Wide(u"A").Bytes(),
         {u"A"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(Path("profiles.data.damaged.bak"));
        Write("profiles.data", c.bytes);
        ::testing::internal::CaptureStderr();
        Start();
        std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find("profiles.data"), std::string::npos) << log;
        EXPECT_EQ(Names(), c.listed);
        EXPECT_EQ(Read("profiles.data.damaged.bak"), c.bytes);
    }

    // A current name that is none of the players is damage: the index is kept, the player saved last plays.
    std::filesystem::remove(Path("profiles.data.damaged.bak"));
    Write("65.profile", NoteFile("a"));
    const std::string unknownCurrent = Index({u"A"}, u"B");
    Write("profiles.data", unknownCurrent);
    Start();
    ASSERT_NE(Current(), nullptr);
    EXPECT_EQ(Current()->note, "a");
    EXPECT_EQ(Read("profiles.data.damaged.bak"), unknownCurrent);
    EXPECT_EQ(Read("profiles.data"), Index({u"A"}, u"A"));
    sMendedIndex mended;
    ASSERT_TRUE(cProfileManager::Instance()->TakeRebuiltIndex(mended));
    EXPECT_TRUE(mended.currentLost);
    EXPECT_FALSE(mended.unreadable);
    EXPECT_EQ(mended.copy, Path("profiles.data.damaged.bak"));
}

TEST_F(ProfileManagerTest, AnIndexThatCannotTellListsThePlayersOfTheFiles) {
    struct {
        const char* what;
        std::string index;
        std::string backup;
    } cases[] = {
        {"empty", "", "profiles.data.damaged.bak"},
        {"zero bytes", std::string(40, '\0'), "profiles.data.damaged.bak"},
        {"no mark", "PRFX" + Index({u"Zed"}, u"Zed").substr(4), "profiles.data.damaged.bak"},
        {"cut after the mark", "PRFL\x08", "profiles.data.unreadable.bak"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        cTempFolder folder;
        cConfig::Instance()->SetValue("engine_directory", folder.Path());
        const std::map<std::string, std::string> files = {
            {"65110110.profile", NoteFile("ann")},                 // Ann, whole
            {"66111.profile", NoteFile("bo")},                    // Bo, whole
            {"67.profile", NoteFile("cy").substr(0, 5)},          // C, cut short: listed, left in place
            {"600.profile", NoteFile("not a name")},              // no name gives this file name
            {"68.profile.damaged.bak", NoteFile("an old backup")} // backups are not players
        };
        for (const auto& file : files)
            cTempFolder::WriteFile(folder / file.first, file.second);
        cTempFolder::WriteFile(folder / "profiles.data", c.index);
        SavedEarlier(folder / "65110110.profile");
        SavedEarlier(folder / "67.profile");

        ::testing::internal::CaptureStderr();
        cProfileManager* manager = Start();
        std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find("players found in the files"), std::string::npos) << log;
        EXPECT_NE(log.find("67.profile is damaged"), std::string::npos) << log;
        EXPECT_NE(log.find("\"C\" is listed again from the file"), std::string::npos) << log;

        EXPECT_EQ(Names(), (std::vector<std::u16string>{u"Ann", u"Bo", u"C"}));
        // Bo, who played last, stays the current player.
        ASSERT_NE(Current(), nullptr);
        EXPECT_EQ(Current()->note, "bo");
        // Written at once, and the index that could not tell is kept.
        EXPECT_EQ(cTempFolder::ReadFile(folder / "profiles.data"), Index({u"Ann", u"Bo", u"C"}, u"Bo"));
        EXPECT_EQ(cTempFolder::ReadFile(folder / c.backup), c.index);
        for (const auto& file : files)
            EXPECT_EQ(cTempFolder::ReadFile(folder / file.first), file.second) << file.first;

        // The next start reads the written index, with nothing to mend.
        ::testing::internal::CaptureStderr();
        manager = Start();
        log = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(log.find("profiles.data"), std::string::npos) << log;
        EXPECT_EQ(Names(), (std::vector<std::u16string>{u"Ann", u"Bo", u"C"}));
        ASSERT_TRUE(manager->SelectProfile(u"Bo"));
        EXPECT_EQ(Current()->note, "bo");
        delete cProfileManager::Peek();
    }
}

TEST_F(ProfileManagerTest, AFileNoEntryNamesIsListedAtEveryStart) {
    // An index otherwise whole with one byte of a name changed, or an entry whose player never saved. Ann and
    // Bo have whole files; Bo's was saved after Ann's.
    struct {
        const char* what;
        std::u16string listed;  // Ann's entry in the list
        std::u16string current; // the current name
        std::vector<std::u16string> names;
        const char* currentNote; // null: nobody current
        std::u16string written;  // the current name of the index written again
        bool damaged;            // the index is kept aside and the player told what was mended
        std::vector<std::u16string> missingTold;
    } cases[] = {
        // Ann is found from her file and the changed entry, without a file, stood for her: it goes.
        {"in a listed name", u"Aon", u"Ann", {u"Ann", u"Bo"}, "ann", u"Ann", true, {}},
        // A current name no player has: Bo, saved last, plays on.
        {"in the current name", u"Ann", u"Aon", {u"Ann", u"Bo"}, "bo", u"Bo", true, {}},
        // Zed never saved: no player found stands for him, he stays listed and is told once.
        {"an entry unlike any file", u"Zed", u"Bo", {u"Ann", u"Bo", u"Zed"}, "bo", u"Bo", false, {u"Zed"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        cTempFolder folder;
        cConfig::Instance()->SetValue("engine_directory", folder.Path());
        cTempFolder::WriteFile(folder / "65110110.profile", NoteFile("ann"));
        cTempFolder::WriteFile(folder / "66111.profile", NoteFile("bo"));
        SavedEarlier(folder / "65110110.profile");
        const std::string index = Index({c.listed, u"Bo"}, c.current);
        cTempFolder::WriteFile(folder / "profiles.data", index);

        ::testing::internal::CaptureStderr();
        cProfileManager* manager = Start();
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(Names(), c.names);
        ASSERT_NE(Current(), nullptr);
        EXPECT_EQ(Current()->note, c.currentNote);
        if (c.listed != u"Ann") {
            EXPECT_NE(log.find("\"Ann\" is listed again"), std::string::npos) << log;
        }
        EXPECT_EQ(cTempFolder::ReadFile(folder / "profiles.data"), Index(c.names, c.written));
        sMendedIndex mended;
        EXPECT_EQ(manager->TakeRebuiltIndex(mended), c.damaged);
        if (c.damaged) {
            EXPECT_EQ(cTempFolder::ReadFile(folder / "profiles.data.damaged.bak"), index)
                << "the damaged index is kept";
            EXPECT_FALSE(mended.unreadable);
            if (c.listed != u"Ann") {
                ASSERT_EQ(mended.replaced.size(), 1u);
                EXPECT_EQ(mended.replaced[0].first, c.listed);
                EXPECT_EQ(mended.replaced[0].second, u"Ann");
            }
            EXPECT_EQ(mended.currentLost, c.current != u"Ann" && c.current != u"Bo");
        } else {
            EXPECT_FALSE(std::filesystem::exists(folder / "profiles.data.damaged.bak"));
        }
        std::vector<std::u16string> missing;
        EXPECT_EQ(manager->TakeMissingEntries(missing), !c.missingTold.empty());
        EXPECT_EQ(missing, c.missingTold);
        EXPECT_FALSE(manager->TakeMissingEntries(missing)) << "told once";

        // The next start reads the written index, with nothing to mend.
        manager = Start();
        EXPECT_EQ(Names(), c.names);
        EXPECT_FALSE(manager->TakeRebuiltIndex(mended));
        delete cProfileManager::Peek();
    }
}

TEST_F(ProfileManagerTest, AnEntryTwoCharactersAwayFromAFoundPlayerIsAnotherPlayer) {
    // Marlo never saved and Karla's entry is gone: one changed byte could not make one name of the other, so
    // Marlo stays listed and is told as a player without a file, and the list is not called damaged.
    const std::string index = Index({u"Marlo", u"Bo"}, u"Bo");
    Write("profiles.data", index);
    Write(cProfileManager::GetProfileFileName(u"Karla"), NoteFile("karla"));
    Write("66111.profile", NoteFile("bo"));
    cProfileManager* manager = Start();
    EXPECT_EQ(Names(), (std::vector<std::u16string>{u"Bo", u"Karla", u"Marlo"}));
    sMendedIndex mended;
    EXPECT_FALSE(manager->TakeRebuiltIndex(mended));
    EXPECT_FALSE(std::filesystem::exists(Path("profiles.data.damaged.bak")));
    std::vector<std::u16string> missing;
    EXPECT_TRUE(manager->TakeMissingEntries(missing));
    EXPECT_EQ(missing, (std::vector<std::u16string>{u"Marlo"}));
}

TEST_F(ProfileManagerTest, ADamagedIndexListGainsThePlayersItLost) {
    // Cut inside Bo's name: Ann is read from the index, Bo from his whole file.
    const std::string index = Index({u"Ann", u"Bo"}, u"Ann");
    const std::string cut = index.substr(0, 12 + 10 + 5);
    Write("profiles.data", cut);
    Write("65110110.profile", NoteFile("ann"));
    Write("66111.profile", NoteFile("bo"));
    SavedEarlier(Path("65110110.profile"));
    cProfileManager* manager = Start();
    EXPECT_EQ(Names(), (std::vector<std::u16string>{u"Ann", u"Bo"}));
    EXPECT_EQ(Read("profiles.data.damaged.bak"), cut);
    EXPECT_EQ(Read("profiles.data"), Index({u"Ann", u"Bo"}, u"Bo"));
    ASSERT_TRUE(manager->SelectProfile(u"Bo"));
    EXPECT_EQ(Current()->note, "bo");
}

// Every player whose file lies in the folder is listed, whole or not, and no name the damage of the list made
// up is; the player is told what was mended, and the damaged bytes stay. Ann's and Bo's files are there, Bo's
// saved last, and Bo plays on. A list naming thousands who never saved costs their names: no player is made
// for each, and the log names a few.
TEST_F(ProfileManagerTest, TheListNeverHidesAPlayer) {
    const std::string ann = NoteFile("ann"), bo = NoteFile("bo");
    const std::string annFile = "65110110.profile", boFile = "66111.profile";
    const std::string whole = Index({u"Ann", u"Bo"}, u"Bo");
    // Bo's length (at 22) one longer takes the current name's length as a character; Ann's (at 12) one
    // shorter leaves her last character to the next length. Either way what follows is out of step.
    std::string boLonger = whole, annShorter = whole;
    boLonger[22] = 3;
    annShorter[12] = 2;
    std::vector<std::u16string> thousands{u"Ann", u"Bo"};
    for (int i = 0; i < 100000; ++i)
        thousands.push_back({static_cast<char16_t>(0x4E00 + i / 2500),
                             static_cast<char16_t>(0x4E00 + i / 50 % 50),
                             static_cast<char16_t>(0x4E00 + i % 50)});
    const std::string tabbed = cProfileManager::GetProfileFileName(u"B\to");

    enum class eTold { Nothing, MissingList, DamagedList };
    const struct {
        const char* what;
        std::map<std::string, std::string> files; // the folder at the start
        size_t listed;                            // Ann, Bo and the entries the list names whole
        size_t withoutFile;                       // of those, the entries without a file, told as such
        eTold told;
        std::string keptAs; // where the list is kept (beside the new one when damaged)
        bool boDamaged;     // Bo's file is not whole: he is told so as he plays on
    } cases[] = {
        {"no list", {{annFile, ann}, {boFile, bo}}, 2, 0, eTold::MissingList, "", false},
        {"a list moved aside and not written again",
         {{annFile, ann}, {boFile, bo}, {"profiles.data.damaged.bak", std::string(40, '\0')}},
         2,
         0,
         eTold::MissingList,
         "",
         false},
        {"a length one longer, taking the next field's first character",
         {{annFile, ann}, {boFile, bo}, {"profiles.data", boLonger}},
         2,
         0,
         eTold::DamagedList,
         "profiles.data.damaged.bak",
         false},
        {"a length one shorter, leaving the last character to the next field",
         {{annFile, ann}, {boFile, bo}, {"profiles.data", annShorter}},
         2,
         0,
         eTold::DamagedList,
         "profiles.data.damaged.bak",
         false},
        {"a control character in a name no file holds",
         {{annFile, ann}, {boFile, bo}, {"profiles.data", Index({u"Ann", u"Bo", u"\x1b"}, u"Bo")}},
         2,
         0,
         eTold::DamagedList,
         "profiles.data.damaged.bak",
         false},
        // Bytes 6, 6, 1, 1, 1 spell Bo's file name: the file is his, and the name no one's.
        {"a control character in a name whose file is another player's",
         {{annFile, ann}, {boFile, bo}, {"profiles.data", Index({u"Ann", u"\x06\x06\x01\x01\x01"}, u"Bo")}},
         2,
         0,
         eTold::DamagedList,
         "profiles.data.damaged.bak",
         false},
        // A file proves the player, whatever the name holds.
        {"a control character in a name whose file is there",
         {{annFile, ann},
          {boFile, bo},
          {tabbed, NoteFile("tab")},
          {"profiles.data", Index({u"Ann", u"B\to", u"Bo"}, u"Bo")}},
         3,
         0,
         eTold::Nothing,
         "profiles.data",
         false},
        {"zeroed beside the current player's file cut short",
         {{annFile, ann}, {boFile, bo.substr(0, 5)}, {"profiles.data", std::string(40, '\0')}},
         2,
         0,
         eTold::DamagedList,
         "profiles.data.damaged.bak",
         true},
        {"thousands of players without a file",
         {{annFile, ann}, {boFile, bo}, {"profiles.data", Index(thousands, u"Bo")}},
         thousands.size(),
         thousands.size() - 2,
         eTold::Nothing,
         "profiles.data",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        cTempFolder folder;
        cConfig::Instance()->SetValue("engine_directory", folder.Path());
        for (const auto& file : c.files)
            ASSERT_TRUE(cTempFolder::WriteFile(folder / file.first, file.second));
        SavedEarlier(folder / annFile);
        g_notesMade = 0;

        ::testing::internal::CaptureStderr();
        cProfileManager* manager = Start();
        const std::string log = ::testing::internal::GetCapturedStderr();
        const std::vector<std::u16string> names = Names();
        for (const std::u16string player : {u"Ann", u"Bo"})
            EXPECT_NE(std::find(names.begin(), names.end(), player), names.end())
                << "a player whose file is there";
        EXPECT_EQ(names.size(), c.listed) << "a name nobody made is listed";
        ASSERT_NE(Current(), nullptr);
        EXPECT_EQ(Current()->GetName(), u"Bo") << "the player saved last plays on";

        sMendedIndex mended;
        EXPECT_EQ(manager->TakeRebuiltIndex(mended), c.told != eTold::Nothing) << "the player is told";
        EXPECT_EQ(mended.missing, c.told == eTold::MissingList);
        if (c.told == eTold::DamagedList) {
            EXPECT_EQ(mended.copy, folder / c.keptAs);
        }
        std::vector<std::u16string> withoutFile;
        manager->TakeMissingEntries(withoutFile);
        EXPECT_EQ(withoutFile.size(), c.withoutFile);
        sDamagedProfile damage;
        ASSERT_EQ(manager->TakeDamagedProfile(damage), c.boDamaged);
        if (c.boDamaged) {
            EXPECT_EQ(damage.name, u"Bo");
            EXPECT_EQ(damage.copy, folder / (boFile + ".damaged.bak"));
        }
        // Nothing that was in the folder is lost: the players' files as they were, the damaged list kept.
        for (const auto& file : c.files)
            EXPECT_TRUE(cTempFolder::ReadFile(
                            folder / (file.first == "profiles.data" ? c.keptAs : file.first)) == file.second)
                << file.first;
        EXPECT_LE(g_notesMade, 4u) << "a player made for each name";
        EXPECT_LE(std::count(log.begin(), log.end(), '\n'), 40) << "a log line for each name";

        // The list written: the next start lists the same players and has nothing to mend.
        manager = Start();
        EXPECT_EQ(Names(), names);
        EXPECT_FALSE(manager->TakeRebuiltIndex(mended));
        delete cProfileManager::Peek();
    }
}

TEST_F(ProfileManagerTest, NamesComeBackFromTheirFileNames) {
    for (const std::u16string& name : {std::u16string(u"A"), std::u16string(u"Ann Lee"), std::u16string(u"J\u00fcrgen"),
                                       std::u16string(u"\u6d77"), std::u16string(u"~~"), std::u16string(u"d")}) {
        std::u16string back;
        EXPECT_TRUE(cProfileManager::NameFromFileName(cProfileManager::GetProfileFileName(name), back));
        EXPECT_EQ(back, name);
    }
    for (const char* fileName : {"", ".profile", "065.profile", "6.profile", "65", "6566.PROFILE", "300.profile",
                                 "255.profile", "6a.profile", "0605.profile"}) {
        std::u16string back;
        EXPECT_FALSE(cProfileManager::NameFromFileName(fileName, back)) << fileName;
    }
}

TEST_F(ProfileManagerTest, DamagedProfileFilesAreNamedAndKeptAside) {
    struct {
        const char* what;
        std::string bytes;
        const char* logged;
        const char* kept; // the note read from the file
    } cases[] = {
        {"shorter than its record", NoteFile("progress").substr(0, 10), "is damaged", "new"},
        {"junk after its record", NoteFile("progress") + "junk", "4 bytes follow its record", "progress"},
        {"all zero bytes", std::string(16, '\0'), "all zero", "new"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        cTempFolder folder;
        cConfig::Instance()->SetValue("engine_directory", folder.Path());
        cTempFolder::WriteFile(folder / "profiles.data", Index({u"A"}, u""));
        cTempFolder::WriteFile(folder / "65.profile", c.bytes);
        cProfileManager* manager = Start();

        ::testing::internal::CaptureStderr();
        ASSERT_TRUE(manager->SelectProfile(u"A"));
        std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find("65.profile"), std::string::npos) << log;
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        EXPECT_EQ(Current()->note, c.kept);

        ASSERT_TRUE(manager->SaveProfile(Current()));
        EXPECT_EQ(cTempFolder::ReadFile(folder / "65.profile.damaged.bak"), c.bytes);
        EXPECT_EQ(cTempFolder::ReadFile(folder / "65.profile"), NoteFile(c.kept));
        delete cProfileManager::Peek();
    }
}

// The fault the file layer injects stands for the disk: full, or a folder that cannot be written.
class cWriteFault {
public:
    cWriteFault(const std::string& folder, int error) { platform::SetWriteFaultForTests(folder, error); }
    ~cWriteFault() { platform::SetWriteFaultForTests(std::string(), 0); }
};

TEST_F(ProfileManagerTest, AFailedSaveIsToldOnceWithTheSystemsWords) {
    cProfileManager* manager = Start();
    ASSERT_TRUE(manager->CreateProfile(u"A"));
    ASSERT_TRUE(manager->SelectProfile(u"A"));
    ASSERT_TRUE(manager->SaveProfile(Current()));
    const std::map<std::string, std::string> before = {{"65.profile", Read("65.profile")},
                                                       {"profiles.data", Read("profiles.data")}};
    sSaveFailure failure;
    EXPECT_FALSE(manager->TakeSaveFailure(failure));
    {
        cWriteFault full(m_folder.Path(), ENOSPC);
        ::testing::internal::CaptureStderr();
        Current()->note = "more progress";
        EXPECT_FALSE(manager->SaveProfile(Current()));
        std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find("No space left on device"), std::string::npos) << log;

        ASSERT_TRUE(manager->TakeSaveFailure(failure));
        EXPECT_EQ(failure.error, ENOSPC);
        EXPECT_EQ(failure.path, Path("65.profile"));
        EXPECT_FALSE(manager->TakeSaveFailure(failure)) << "told once";
        EXPECT_FALSE(manager->SaveProfile(Current()));
        EXPECT_FALSE(manager->SaveIndex());
        EXPECT_FALSE(manager->TakeSaveFailure(failure)) << "a failing disk is not told again";
    }
    for (const auto& file : before)
        EXPECT_EQ(Read(file.first), file.second) << file.first;
    EXPECT_FALSE(Exists("temp_file"));

    {
        // The index saves again but the profile still fails: nothing new to tell.
        cWriteFault full(Path("65.profile"), EACCES);
        EXPECT_TRUE(manager->SaveIndex());
        EXPECT_FALSE(manager->SaveProfile(Current()));
        EXPECT_FALSE(manager->TakeSaveFailure(failure));
    }
    // Saved again: nothing left to tell, and the next failure is told anew.
    ASSERT_TRUE(manager->SaveProfile(Current()));
    EXPECT_FALSE(manager->IsSaveFailing());
    EXPECT_FALSE(manager->TakeSaveFailure(failure));
    {
        cWriteFault readOnly(m_folder.Path(), EROFS);
        EXPECT_FALSE(manager->SaveIndex());
        ASSERT_TRUE(manager->TakeSaveFailure(failure));
        EXPECT_EQ(failure.error, EROFS);
        EXPECT_EQ(failure.path, Path("profiles.data"));
    }
}

// A damaged list is copied aside and stays in place until the new one is written whole: a full disk, or a new
// list cut short, leaves the damaged one where it was, which is what the log says.
TEST_F(ProfileManagerTest, AMendCutShortLeavesTheDamagedList) {
    const std::string damaged = "PRFX\x08";
    const struct {
        const char* what;
        int error;          // a fault of the folder
        rlim_t limit;       // else the most bytes a file takes: the copy goes, the new list does not
        const char* backup; // where the damaged list is copied; empty: no copy could be made
        const char* logged; // null: the log, a file too, cannot be read while files are cut short
    } cases[] = {
        {"a full disk", ENOSPC, 0, "", "not written: the old one could not be set aside"},
        {"the new list cut short", 0, 16, "profiles.data.damaged.bak", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        cTempFolder folder;
        cConfig::Instance()->SetValue("engine_directory", folder.Path());
        cTempFolder::WriteFile(folder / "profiles.data", damaged);
        cTempFolder::WriteFile(folder / "65.profile", NoteFile("a"));
        {
            std::unique_ptr<cWriteFault> fault;
            std::unique_ptr<cFileSizeLimit> limit;
            if (c.error)
                fault.reset(new cWriteFault(folder.Path(), c.error));
            else
                limit.reset(new cFileSizeLimit(c.limit));
            if (c.logged)
                ::testing::internal::CaptureStderr();
            Start();
            const std::string log = c.logged ? ::testing::internal::GetCapturedStderr() : std::string();
            EXPECT_EQ(Names(), std::vector<std::u16string>{u"A"});
            EXPECT_EQ(cTempFolder::ReadFile(folder / "profiles.data"), damaged)
                << "the damaged list is where it was";
            if (c.logged) {
                EXPECT_NE(log.find(c.logged), std::string::npos) << log;
                EXPECT_EQ(log.find("moved aside"), std::string::npos) << log;
            }
            if (*c.backup) {
                EXPECT_EQ(cTempFolder::ReadFile(folder / c.backup), damaged);
            }
            delete cProfileManager::Peek();
        }
        // Room again: the next start mends the list, the damaged one kept.
        cProfileManager* manager = Start();
        EXPECT_EQ(Names(), std::vector<std::u16string>{u"A"});
        EXPECT_EQ(cTempFolder::ReadFile(folder / "profiles.data"), Index({u"A"}, u"A"));
        sMendedIndex mended;
        ASSERT_TRUE(manager->TakeRebuiltIndex(mended));
        EXPECT_EQ(cTempFolder::ReadFile(mended.copy), damaged);
        delete cProfileManager::Peek();
    }
}

TEST_F(ProfileManagerTest, AListThatCannotBeReadIsMovedAsideWhole) {
    // What cannot be read cannot be copied: moved aside, it is kept whole, and the list is made again.
    std::filesystem::create_directories(Path("profiles.data/inside"));
    Write("65.profile", NoteFile("a"));
    cProfileManager* manager = Start();
    EXPECT_EQ(Names(), std::vector<std::u16string>{u"A"});
    EXPECT_TRUE(std::filesystem::is_directory(Path("profiles.data.unreadable.bak/inside")));
    EXPECT_EQ(Read("profiles.data"), Index({u"A"}, u"A"));
    sMendedIndex mended;
    ASSERT_TRUE(manager->TakeRebuiltIndex(mended));
    EXPECT_EQ(mended.copy, Path("profiles.data.unreadable.bak"));
}

TEST_F(ProfileManagerTest, AnIndexThatCannotBeKeptAsideIsAFailureToTell) {
    Write("profiles.data", "damaged");
    Write("65.profile", NoteFile("a"));
    cWriteFault readOnly(m_folder.Path(), EROFS);
    cProfileManager* manager = Start();
    // Listed from the file, but the damaged index is neither moved nor replaced.
    EXPECT_EQ(Names(), std::vector<std::u16string>{u"A"});
    EXPECT_EQ(Read("profiles.data"), "damaged");
    sSaveFailure failure;
    ASSERT_TRUE(manager->TakeSaveFailure(failure));
    EXPECT_EQ(failure.error, EROFS);
}

} // namespace
