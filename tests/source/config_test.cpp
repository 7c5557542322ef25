#include "source/config.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/files.h"
#include "source/log.h"
#include "source/xml.h"
#include "tests/support/colliding_names.h"
#include "tests/support/expat_tree.h"
#include "tests/support/peak_memory.h"
#include "tests/support/temp_folder.h"

namespace {

// Each test runs with its own per-user data folder and fresh singletons.
class ConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* old = std::getenv("XDG_DATA_HOME");
        m_hadXdg = old != nullptr;
        m_oldXdg = old ? old : "";
        setenv("XDG_DATA_HOME", m_tmp.Path().c_str(), 1);
    }
    void TearDown() override {
        SingletoneBase::DestroyAll();
        if (m_hadXdg)
            setenv("XDG_DATA_HOME", m_oldXdg.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
    }

    std::string Folder() const { return m_tmp / "Kestrow/zt"; }
    std::string File() const { return m_tmp / "Kestrow/zt/zt.xml"; }

    // What the start-up does: short name, load; the log is not part of these tests.
    cConfig* Start(std::string* log = nullptr) {
        cConfig* config = cConfig::Create();
        config->SetValue("short_name", "zt");
        testing::internal::CaptureStderr();
        config->Load();
        std::string err = testing::internal::GetCapturedStderr();
        if (log)
            *log = err;
        return config;
    }

    // The components that persist settings, in their creation order.
    struct sComponents {
        int x = 0, y = 0, width = 1024, height = 768, bpp = 32;
        bool window = false;
        float music = 1.0f, sound = 1.0f;
        bool systemCursor = false;
    };
    void Bind(cConfig* config, sComponents& c) {
        PropertySet& settings = config->GetSettings();
        const char* intKeys[] = {"video.x", "video.y", "video.width", "video.height", "video.bpp"};
        int* ints[] = {&c.x, &c.y, &c.width, &c.height, &c.bpp};
        for (int i = 0; i < 5; ++i) {
            settings.BindInt(intKeys[i], ints[i]);
            config->Persist(intKeys[i]);
        }
        settings.BindBool("video.window", &c.window);
        config->Persist("video.window");
        settings.BindFloat("music_volume", &c.music);
        config->Persist("music_volume");
        settings.BindFloat("sound_volume", &c.sound);
        config->Persist("sound_volume");
        settings.BindBool("system_cursor", &c.systemCursor);
        config->Persist("system_cursor");
        config->Persist("video.x"); // a repeat is ignored
    }

    void Restart() { SingletoneBase::DestroyAll(); }

    cTempFolder m_tmp;
    bool m_hadXdg = false;
    std::string m_oldXdg;
};

TEST_F(ConfigTest, DefaultsBeforeLoading) {
    cConfig* config = cConfig::Create();
    EXPECT_EQ(config->GetValue("music_volume"), "1.0");
    EXPECT_EQ(config->GetValue("sound_volume"), "1.0");
    EXPECT_EQ(config->GetValue("never_set"), "");
}

TEST_F(ConfigTest, FirstRunCreatesTheFileByteExact) {
    cConfig* config = Start();
    EXPECT_TRUE(platform::IsFolder(Folder()));
    EXPECT_FALSE(platform::PathExists(File()));
    EXPECT_EQ(config->GetValue("log_directory"), Folder());
    EXPECT_EQ(config->GetValue("engine_directory"), Folder());

    sComponents components;
    components.x = 0; // graphics defaults as set by the device
    Bind(config, components);
    components.width = 1280; // a choice made during the run is what gets saved
    components.window = true;
    components.music = 0.5f;
    ASSERT_TRUE(config->Save());
    EXPECT_EQ(cTempFolder::ReadFile(File()), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                             "<config>\n"
                                             "\t<config>\n"
                                             "\t\t<item id=\"video.x\" value=\"0\"/>\n"
                                             "\t\t<item id=\"video.y\" value=\"0\"/>\n"
                                             "\t\t<item id=\"video.width\" value=\"1280\"/>\n"
                                             "\t\t<item id=\"video.height\" value=\"768\"/>\n"
                                             "\t\t<item id=\"video.bpp\" value=\"32\"/>\n"
                                             "\t\t<item id=\"video.window\" value=\"true\"/>\n"
                                             "\t\t<item id=\"music_volume\" value=\"0.500000\"/>\n"
                                             "\t\t<item id=\"sound_volume\" value=\"1.000000\"/>\n"
                                             "\t\t<item id=\"system_cursor\" value=\"false\"/>\n"
                                             "\t</config>\n"
                                             "</config>");
    EXPECT_FALSE(platform::PathExists(File() + ".tmp"));

    // Second run: the values flow into the variables when they are bound.
    Restart();
    config = Start();
    sComponents again;
    Bind(config, again);
    EXPECT_EQ(again.width, 1280);
    EXPECT_TRUE(again.window);
    EXPECT_FLOAT_EQ(again.music, 0.5f);
    EXPECT_FLOAT_EQ(again.sound, 1.0f);
    EXPECT_EQ(config->GetValue("video.height"), "768");
}

TEST_F(ConfigTest, ItemsInAnyOrderLoadAndAreSavedPersistedFirstThenAsRead) {
    ASSERT_TRUE(platform::CreateFolder(m_tmp / "Kestrow"));
    ASSERT_TRUE(platform::CreateFolder(Folder()));
    ASSERT_TRUE(cTempFolder::WriteFile(File(), "<config><config>"
                                               "<item id=\"extra\" value=\"kept for now\"/>"
                                               "<setting id=\"video.width\" value=\"800\"/>"
                                               "<item id=\"no_value\"/>"
                                               "<item value=\"no id\"/>"
                                               "<item id=\"music_volume\" value=\"0.25\"/>"
                                               "</config></config>"));
    cConfig* config = Start();
    EXPECT_EQ(config->GetValue("extra"), "kept for now");
    EXPECT_EQ(config->GetValue("no_value"), "");
    EXPECT_EQ(config->GetValue("music_volume"), "0.25");
    int width = 0;
    config->GetSettings().BindInt("video.width", &width);
    config->Persist("video.width");
    EXPECT_EQ(width, 800);
    ASSERT_TRUE(config->Save());
    EXPECT_EQ(cTempFolder::ReadFile(File()),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<config>\n\t<config>\n\t\t<item id=\"video.width\" value=\"800\"/>\n"
              "\t\t<item id=\"extra\" value=\"kept for now\"/>\n"
              "\t\t<item id=\"music_volume\" value=\"0.25\"/>\n"
              "\t</config>\n</config>");
}

TEST_F(ConfigTest, ASettingNoComponentBoundThisRunIsNotLost) {
    // A run that never makes the sound manager (packing, a failed start) still saves at its end.
    sComponents first;
    cConfig* config = Start();
    Bind(config, first);
    first.music = 0.25f;
    first.width = 800;
    ASSERT_TRUE(config->Save());
    Restart();

    config = Start();
    int width = 0;
    config->GetSettings().BindInt("video.width", &width);
    config->Persist("video.width");
    width = 640;
    ASSERT_TRUE(config->Save());
    Restart();

    config = Start();
    sComponents again;
    Bind(config, again);
    EXPECT_EQ(again.width, 640);
    EXPECT_FLOAT_EQ(again.music, 0.25f);
}

TEST_F(ConfigTest, AFileOfManyKeysLoadsAndSavesWholeInItsOrder) {
    // Twenty thousand keys (once a linear search each, loading and saving: half a minute), some repeated,
    // some persisted by a component as well.
    const int kKeys = 20000;
    std::string file = "<config><config>";
    for (int i = 0; i < kKeys; ++i)
        file += "<item id=\"key" + std::to_string((i * 7919) % kKeys) + "\" value=\"" + std::to_string(i) + "\"/>";
    file += "<item id=\"key0\" value=\"again\"/></config></config>";
    ASSERT_TRUE(platform::CreateFolder(m_tmp / "Kestrow"));
    ASSERT_TRUE(platform::CreateFolder(Folder()));
    ASSERT_TRUE(cTempFolder::WriteFile(File(), file));
    cConfig* config = Start();
    config->Persist("key5");
    config->Persist("key5");
    std::vector<std::string> keys = config->GetSavedKeys();
    ASSERT_EQ(keys.size(), size_t(kKeys));
    EXPECT_EQ(keys[0], "key5");
    EXPECT_EQ(keys[1], "key0");
    EXPECT_EQ(keys[2], "key7919");
    EXPECT_EQ(config->GetValue("key0"), "again");
    ASSERT_TRUE(config->Save());
    Restart();
    config = Start();
    EXPECT_EQ(config->GetSavedKeys().size(), size_t(kKeys));
    EXPECT_EQ(config->GetSavedKeys()[0], "key5");
    EXPECT_EQ(config->GetValue("key7919"), "1");
}

TEST_F(ConfigTest, FileCannotRedirectTheFoldersOrTheName) {
    ASSERT_TRUE(platform::CreateFolder(m_tmp / "Kestrow"));
    ASSERT_TRUE(platform::CreateFolder(Folder()));
    ASSERT_TRUE(cTempFolder::WriteFile(File(), "<config><config>"
                                               "<item id=\"short_name\" value=\"evil\"/>"
                                               "<item id=\"log_directory\" value=\"/\"/>"
                                               "<item id=\"engine_directory\" value=\"/home\"/>"
                                               "<item id=\"sound_volume\" value=\"0.5\"/>"
                                               "</config></config>"));
    std::string log;
    cConfig* config = Start(&log);
    EXPECT_EQ(config->GetValue("short_name"), "zt");
    EXPECT_EQ(config->GetValue("log_directory"), Folder());
    EXPECT_EQ(config->GetValue("engine_directory"), Folder());
    EXPECT_EQ(config->GetValue("sound_volume"), "0.5");
    EXPECT_NE(log.find("Warning: Settings file entry log_directory ignored"), std::string::npos) << log;
}

// As many top-level elements as a settings file may hold, each with an attribute of its own: the reader
// merges them into one element, and takes them in time that grows with their number.
std::string TopLevelElements(size_t bytes) {
    std::string text;
    for (int i = 0;; ++i) {
        const std::string element = "<e a" + std::to_string(i) + "=\"1\"/>";
        if (text.size() + element.size() > bytes)
            return text;
        text += element;
    }
}

TEST_F(ConfigTest, DamagedFileKeepsTheDefaultsIsKeptAsideAndSaysSo) {
    const std::string valid = "<config><config><item id=\"video.width\" value=\"800\"/>"
                              "<item id=\"music_volume\" value=\"0.1\"/></config></config>";
    const struct {
        std::string bytes;
        bool damaged;
    } cases[] = {
        {"<config><config><item id=\"music_volume\" value=\"0.1\"/></conf></config>", true},
        {"<config><config><item id=\"music_volume\" value=\"0.1", true},
        {valid + "x", true}, // one stray character after a valid file
        {"<other><item id=\"music_volume\" value=\"0.1\"/></other>", true},
        // Once read in minutes, holding the start.
        {TopLevelElements(cConfig::kLargestFile), true},
        // An empty document reads as one without elements: nothing to take over, and no damage.
        {"", false},
        {std::string("\0\0\0\0", 4), false},
        {" \n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes.substr(0, 200));
        ASSERT_TRUE(platform::CreateFolder(m_tmp / "Kestrow") || platform::IsFolder(m_tmp / "Kestrow"));
        ASSERT_TRUE(platform::CreateFolder(Folder()) || platform::IsFolder(Folder()));
        ASSERT_TRUE(cTempFolder::WriteFile(File(), c.bytes));
        std::string log;
        cConfig* config = Start(&log);
        EXPECT_EQ(config->GetValue("music_volume"), "1.0");
        const std::string said =
            "Settings file " + File() + " is damaged; the defaults are used and the file is kept as ";
        size_t at = log.find(said);
        if (!c.damaged) {
            EXPECT_EQ(log.find("is damaged"), std::string::npos) << log;
            EXPECT_EQ(config->GetLoadReport(), "");
            Restart();
            continue;
        }
        ASSERT_NE(at, std::string::npos) << log;
        const size_t end = log.find('\n', at);
        EXPECT_EQ(config->GetLoadReport(), log.substr(at, end - at));
        // The save at the end of the run writes the defaults beside the old bytes, not over them.
        std::string backup = log.substr(at + said.size(), end - at - said.size());
        config->Persist("music_volume");
        ASSERT_TRUE(config->Save());
        EXPECT_EQ(cTempFolder::ReadFile(backup), c.bytes);
        EXPECT_NE(cTempFolder::ReadFile(File()).find("value=\"1.0\""), std::string::npos);
        Restart();
    }
}

// Top-level elements whose names std::hash sends to the first slots of every table the reader would make
// for them once held the start for minutes: the file is now read with work in proportion to its names (slots
// of the reader's name tables looked at), found damaged, kept aside, and the defaults are used.
TEST_F(ConfigTest, AFileOfNamesChosenToCollideIsReadWithWorkInProportionToThem) {
    const size_t count = 8000;
    const std::vector<std::string> names = test::NamesCollidingInStdHash(count, 14, 64);
    const std::string bytes = test::TopLevelElementsNamed(names);
    ASSERT_LE(bytes.size(), cConfig::kLargestFile);
    ASSERT_TRUE(platform::CreateFolder(m_tmp / "Kestrow"));
    ASSERT_TRUE(platform::CreateFolder(Folder()));
    ASSERT_TRUE(cTempFolder::WriteFile(File(), bytes));
    const size_t before = XmlNameProbes();
    std::string log;
    cConfig* config = Start(&log);
    EXPECT_LE(XmlNameProbes() - before, 4 * count);
    EXPECT_EQ(config->GetValue("music_volume"), "1.0");
    EXPECT_NE(log.find("Settings file " + File() + " is damaged; the defaults are used"), std::string::npos)
        << log;
}

// A file larger than any the game writes is refused unread (a hundred megabytes were once parsed whole), kept
// aside byte for byte, and the defaults are used; one at the bound still loads.
TEST_F(ConfigTest, AFileLargerThanAnyTheGameWritesIsKeptAsideUnread) {
    const std::string item = "<item id=\"music_volume\" value=\"0.1\"/>";
    // Padding inside the inner element: the reader skips a comment, so the items still count.
    const auto fileOf = [&](size_t size) {
        std::string head = "<config><config>" + item + "<!--", tail = "--></config></config>";
        return head + std::string(size - head.size() - tail.size(), ' ') + tail;
    };
    const struct {
        const char* name;
        size_t size;
        bool refused;
    } cases[] = {{"at the bound", cConfig::kLargestFile, false},
                 {"a byte past it", cConfig::kLargestFile + 1, true},
                 {"sixteen megabytes", size_t(16) << 20, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(platform::CreateFolder(m_tmp / "Kestrow") || platform::IsFolder(m_tmp / "Kestrow"));
        ASSERT_TRUE(platform::CreateFolder(Folder()) || platform::IsFolder(Folder()));
        const std::string bytes = fileOf(c.size);
        ASSERT_TRUE(cTempFolder::WriteFile(File(), bytes));
        std::string log;
        cPeakMemory peak;
        cConfig* config = Start(&log);
        const size_t held = peak.GetPeak();
        if (!c.refused) {
            EXPECT_EQ(config->GetValue("music_volume"), "0.1") << log;
            EXPECT_EQ(config->GetLoadReport(), "");
            Restart();
            continue;
        }
        EXPECT_EQ(config->GetValue("music_volume"), "1.0");
        if (cPeakMemory::Available()) {
            EXPECT_LT(held, size_t(64) << 10) << "the file is not read";
        }
        const std::string said =
            "Error: Settings file " + File() + " is " + std::to_string(c.size) +
            " bytes, more than any settings file the game writes; the defaults are used and "
            "the file is kept as ";
        const size_t at = log.find(said);
        ASSERT_NE(at, std::string::npos) << log.substr(0, 2000);
        const std::string backup = log.substr(at + said.size(), log.find('\n', at) - at - said.size());
        EXPECT_EQ(cTempFolder::ReadFile(backup), bytes);
        // The save at the end of the run writes the defaults where it stood.
        config->Persist("music_volume");
        ASSERT_TRUE(config->Save());
        EXPECT_NE(cTempFolder::ReadFile(File()).find("value=\"1.0\""), std::string::npos);
        Restart();
        ASSERT_EQ(std::remove(backup.c_str()), 0);
    }
}

// What the game writes, it reads back. Escaping makes a value up to six times its text in the file ('"' as
// "&quot;", "<" as "&lt;", a line end read as "&#10;" as "&#xD;&#xA;"): a file the game read was once saved
// past the size a start reads, kept aside at the next start as "more than any settings file the game writes",
// and the player's settings were lost. A save the next start would not read is not written over the file, so
// the next start reads the file the player had; one it reads is written, with the choices made in the game.
TEST_F(ConfigTest, ASavedFileIsOneTheNextStartReads) {
    // A character as the file holds it (inside a value in single quotes) and as it reads.
    struct sUnit {
        std::string file, text;
    };
    const sUnit quote{"\"", "\""}, less{"<", "<"}, amp{"&amp;", "&"}, lineEnd{"&#10;", "\n"},
        mixed{"\"<&amp;&#10;x", "\"<&\nx"};
    struct sKey {
        std::string id; // as the file holds it and as it reads: none of these needs a reference
        sUnit unit;
        size_t count; // 0: as many as make the file `fileSize` bytes
    };
    const std::vector<sKey> several = {
        {"a\"", quote, 60000}, {"b<", less, 60000}, {"c", mixed, 10000}, {"d", lineEnd, 30000}};
    const uint32_t bound = cConfig::kLargestFile;
    const struct {
        const char* name;
        std::vector<sKey> keys;
        size_t fileSize;       // 0: as the keys make it
        std::string setInGame; // a value the player's run sets for the key "note"
        bool noFile;
        bool written;
    } cases[] = {
        {"one key of 175,000 quotes", {{"k", quote, 175000}}, 0, "", false, false},
        {"quotes, the file a byte under the bound", {{"k", quote, 0}}, bound - 1, "", false, false},
        {"270,000 '<'", {{"k", less, 270000}}, 0, "", false, false},
        {"110,000 line ends", {{"k", lineEnd, 110000}}, 0, "", false, false},
        // Written without a single reference more, but with the layout the writer adds.
        {"'&', the file at the bound", {{"k", amp, 0}}, bound, "", false, false},
        {"mixed", {{"k", mixed, 50000}}, 0, "", false, false},
        {"several keys, '\"' and '<' in names", several, 0, "", false, false},
        {"quotes written just under the bound", {{"k", quote, (bound - 1000) / 6}}, 0, "", false, true},
        {"ordinary values", {{"k", mixed, 3}, {"k\"2", amp, 2}}, 0, "", false, true},
        {"a value set in the game", {{"k", mixed, 3}}, 0, std::string(200000, '"'), false, false},
        {"a value set in the game, no file", {}, 0, std::string(200000, '"'), true, false},
    };
    const auto repeat = [](const std::string& text, size_t count) {
        std::string out;
        out.reserve(text.size() * count);
        for (size_t i = 0; i < count; ++i)
            out += text;
        return out;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<sKey> keys = c.keys;
        const auto fileOf = [&](size_t padding) {
            std::string file = "<config><config>";
            for (size_t i = 0; i < keys.size(); ++i)
                file += "<item id='" + keys[i].id + "' value='" + repeat(keys[i].unit.file, keys[i].count) +
                        "'" + std::string(i == 0 ? padding : 0, ' ') + "/>";
            return file + "<item id='music_volume' value='0.25'/></config></config>";
        };
        size_t padding = 0;
        if (c.fileSize) {
            keys[0].count = (c.fileSize - fileOf(0).size()) / keys[0].unit.file.size();
            padding = c.fileSize - fileOf(0).size();
        }
        const std::string file = fileOf(padding);
        ASSERT_TRUE(c.fileSize == 0 || file.size() == c.fileSize);
        ASSERT_LE(file.size(), bound);
        ASSERT_TRUE(platform::CreateFolder(m_tmp / "Kestrow") || platform::IsFolder(m_tmp / "Kestrow"));
        ASSERT_TRUE(platform::CreateFolder(Folder()) || platform::IsFolder(Folder()));
        if (c.noFile)
            std::remove(File().c_str());
        else
            ASSERT_TRUE(cTempFolder::WriteFile(File(), file));

        // The run: the file read, the components bound, a choice made in the game, the save at the end.
        std::string log;
        cConfig* config = Start(&log);
        ASSERT_EQ(config->GetLoadReport(), "") << log.substr(0, 2000);
        for (const sKey& key : keys)
            ASSERT_EQ(config->GetValue(key.id), repeat(key.unit.text, key.count)) << key.id;
        sComponents components;
        Bind(config, components);
        EXPECT_FLOAT_EQ(components.music, c.noFile ? 1.0f : 0.25f);
        components.music = 0.5f;
        if (!c.setInGame.empty()) {
            config->SetValue("note", c.setInGame);
            config->Persist("note");
        }
        testing::internal::CaptureStderr();
        EXPECT_EQ(config->Save(), c.written);
        log = testing::internal::GetCapturedStderr();
        if (c.written) {
            EXPECT_LE(cTempFolder::ReadFile(File()).size(), bound);
        } else {
            EXPECT_NE(log.find("Error: Settings are not saved: written they would take "), std::string::npos)
                << log;
            const std::string kept = c.noFile ? "; no settings file is written"
                                              : "; the settings file " + File() + " is left as it was";
            EXPECT_NE(
                log.find(" bytes, more than the next start reads (" + std::to_string(bound) + ")" + kept),
                std::string::npos)
                << log;
            if (c.noFile)
                EXPECT_FALSE(platform::PathExists(File()));
            else
                EXPECT_TRUE(cTempFolder::ReadFile(File()) == file) << "the file is not written over";
        }
        Restart();

        // The next start reads the player's settings: the saved ones, or the file as it was.
        config = Start(&log);
        EXPECT_EQ(config->GetLoadReport(), "") << log.substr(0, 2000);
        for (const sKey& key : keys)
            EXPECT_TRUE(config->GetValue(key.id) == repeat(key.unit.text, key.count)) << key.id;
        sComponents again;
        Bind(config, again);
        EXPECT_FLOAT_EQ(again.music, c.written ? 0.5f : c.noFile ? 1.0f : 0.25f);
        EXPECT_TRUE(config->GetValue("note") == (c.written ? c.setInGame : "")) << "the note set in the game";
        Restart();
    }
}

TEST_F(ConfigTest, ADamagedFileThatCannotBeMovedAsideIsNotWrittenOver) {
    ASSERT_TRUE(platform::CreateFolder(m_tmp / "Kestrow"));
    ASSERT_TRUE(platform::CreateFolder(Folder()));
    ASSERT_TRUE(cTempFolder::WriteFile(File(), "<config><config></x>"));
    // Every backup name is taken by a folder, so the rename fails.
    ASSERT_TRUE(platform::CreateFolder(File() + ".damaged.bak"));
    for (int number = 2; number < 10000; ++number)
        ASSERT_TRUE(platform::CreateFolder(File() + ".damaged-" + std::to_string(number) + ".bak"));
    std::string log;
    cConfig* config = Start(&log);
    EXPECT_NE(log.find("cannot be moved aside"), std::string::npos) << log;
    config->Persist("music_volume");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(config->Save());
    log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("Settings are not saved"), std::string::npos) << log;
    EXPECT_EQ(cTempFolder::ReadFile(File()), "<config><config></x>");
}

// No file is what a first start finds: the defaults, and nothing reported. A file that is there but cannot be
// opened is reported.
TEST_F(ConfigTest, AMissingFileIsAFirstStartAndOneThatCannotBeOpenedIsReported) {
    std::string log;
    cConfig* config = Start(&log);
    EXPECT_EQ(config->GetValue("music_volume"), "1.0");
    EXPECT_EQ(log, "");
    Restart();
    ASSERT_TRUE(platform::CreateFolder(File()));
    config = Start(&log);
    EXPECT_EQ(config->GetValue("music_volume"), "1.0");
    EXPECT_NE(log.find("Could not open file: " + File()), std::string::npos) << log;
}

// The file the game writes is XML that any reader takes: expat reads the same value from it.
TEST_F(ConfigTest, SpecialCharactersRoundTrip) {
    cConfig* config = Start();
    config->SetValue("name", "Tom & \"Jerry\"\nline two <b>");
    config->Persist("name");
    ASSERT_TRUE(config->Save());
    const std::string saved = cTempFolder::ReadFile(File());
    test::sExpatTree expat;
    ASSERT_TRUE(test::ExpatParse(saved, expat)) << saved << "\nexpat: " << expat.error;
    const cXmlNode* item = expat.root.FindChildByPath("config/item");
    ASSERT_NE(item, nullptr) << saved;
    EXPECT_EQ(GetXmlAttribute(item, "id", ""), "name");
    EXPECT_EQ(GetXmlAttribute(item, "value", ""), "Tom & \"Jerry\"\nline two <b>");
    Restart();
    config = Start();
    EXPECT_EQ(config->GetValue("name"), "Tom & \"Jerry\"\nline two <b>");
}

TEST_F(ConfigTest, FailedSaveKeepsTheOldFile) {
    cConfig* config = Start();
    config->SetValue("k", "first");
    config->Persist("k");
    ASSERT_TRUE(config->Save());
    std::string before = cTempFolder::ReadFile(File());

    // A folder where the temporary file must go makes every write fail.
    ASSERT_TRUE(platform::CreateFolder(File() + ".tmp"));
    config->SetValue("k", "second");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(config->Save());
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("Could not save the settings file"), std::string::npos) << log;
    EXPECT_EQ(cTempFolder::ReadFile(File()), before);
}

TEST_F(ConfigTest, SaveWithoutLoadDoesNothing) {
    cConfig* config = cConfig::Create();
    config->Persist("x");
    EXPECT_FALSE(config->Save());
}

} // namespace
