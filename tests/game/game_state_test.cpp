// The game state's file form, field by field, and that a damaged or cut file, a killed save or a
// failed write never costs the player more than what was really lost.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

#include "game/game_state.h"
#include "source/config.h"
#include "source/profile_manager.h"
#include "source/scene/game_object.h"
#include "sources/win32/memory_stream.h"
#include "tests/support/byte_builder.h"
#include "tests/support/temp_folder.h"

namespace {

// Gives each of the 19 saved fields a value that a new record does not have, so a field that was
// not read stands out in a comparison. FilledBytes spells out the same values by hand, so a change
// in one of the two needs the same change in the other.
void Fill(cGameState& state) {
    state.levelTime = 12.5f;
    state.incomeTimer = 3.25f;
    state.panelCounter = 7;
    state.wealth = 123456;
    state.locations = {{"location1", {4, 900}}, {"location2", {1, 5}}};
    state.technologies = {{"crane", true}, {"drill", false}};
    state.researchRunning = true;
    state.researchName = "bridge";
    state.researchTime = 42.75f;
    state.gender = false;
    state.logo = 3;
    state.appliedBonuses = {"b1", "b2"};
    // The second task covers the forms that are easily lost on the way: empty strings, a false
    // flag, zeros and a negative number. They have to come back as exactly as the values of the
    // first task do.
    state.tasks = {{"t1", {"build", true, 3, 5, 2, "desc"}}, {"t2", {"", false, -1, 0, 0, ""}}};
    state.questProgress = {{"q1", "step2"}, {"q2", ""}};
    state.runningQuests = {"q1"};
    state.characterQuests = {{"anna", {"q1", "q2"}}, {"bob", {}}};
    state.enabledCharacters = {"anna", "bob"};
    state.researchPoints = 77;
    state.questStartValues = {{"q3", "start"}};
    // Not in the file.
    state.maxPeople = 10;
    state.initialPeople = 4;
    state.locationTotal = 9;
    state.income = 50;
    state.lastLevel = "level3";
    state.money = 500;
    state.materials = 60;
    state.workers = 7;
    state.busyWorkers = 2;
}

// The file form of Fill, with a mark at the start of each of the 19 fields.
cByteBuilder FilledBytes() {
    // The bytes are put together here without cGameState::Write, so that a mistake made alike in
    // Write and Read cannot cancel itself out. A string is its length in four bytes and then its
    // characters. The locations therefore start at byte 16 and take 4 + 2 * 21 = 46 bytes, which
    // puts the mark of the technologies at 62.
    cByteBuilder b;
    b.Mark().F32(12.5f);
    b.Mark().F32(3.25f);
    b.Mark().I32(7);
    b.Mark().I32(123456);
    b.Mark().U32(2).Str("location1").I32(4).I32(900).Str("location2").I32(1).I32(5);
    b.Mark().U32(2).Str("crane").Byte(1).Str("drill").Byte(0);
    b.Mark().Byte(1);
    b.Mark().Str("bridge");
    b.Mark().F32(42.75f);
    b.Mark().Byte(0);
    b.Mark().I32(3);
    b.Mark().Strings({"b1", "b2"});
    b.Mark().U32(2);
    // The key of the map entry comes first, then the text, the flag, three numbers and the
    // description: 6 + 9 + 1 + 12 + 8 = 36 bytes for this task. SameTask compares the same six
    // members.
    b.Str("t1").Str("build").Byte(1).I32(3).I32(5).I32(2).Str("desc");
    b.Str("t2").Str("").Byte(0).I32(-1).I32(0).I32(0).Str("");
    b.Mark().U32(2).Str("q1").Str("step2").Str("q2").Str("");
    b.Mark().Strings({"q1"});
    b.Mark().U32(2).Str("anna").Strings({"q1", "q2"}).Str("bob").Strings({});
    b.Mark().Strings({"anna", "bob"});
    b.Mark().I32(77);
    b.Mark().U32(1).Str("q3").Str("start");
    return b;
}

// Compares member by member, so a member added to sTask has to be added here as well, or a
// difference in it goes unnoticed by all the field tests.
bool SameTask(const sTask& a, const sTask& b) {
    return a.text == b.text && a.done == b.done && a.current == b.current && a.need == b.need &&
           a.kind == b.kind && a.description == b.description;
}

template <class Map, class Same> bool SameMap(const Map& a, const Map& b, Same same) {
    // Equal sizes are settled first because the loop below tests only the iterator of a for the
    // end; with a shorter b the other iterator would run past its last entry.
    if (a.size() != b.size())
        return false;
    // Walks both maps in step, which needs containers that hold equal keys in the same order. Keys
    // are compared here and values by the function passed in.
    for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j)
        if (i->first != j->first || !same(i->second, j->second))
            return false;
    return true;
}

// The 19 saved fields in file order, each with a test of equality.
struct sField {
    const char* name;
    std::function<bool(const cGameState&, const cGameState&)> same;
};
const std::vector<sField>& Fields() {
    // The position in this list is the field's number throughout the tests: it indexes the
    // `loaded` flags and the marks of FilledBytes alike. Wealth is 3 in both, the tasks are 12,
    // the research points 17. A new field has to go to the same place in all of them, and the
    // literal 19s and field numbers in the tests have to follow.
    static const std::vector<sField> fields = {
        {"level time",
         [](auto& a, auto& b) {
             return a.levelTime == b.levelTime;
         }},
        {"income timer",
         [](auto& a, auto& b) {
             return a.incomeTimer == b.incomeTimer;
         }},
        {"panel counter",
         [](auto& a, auto& b) {
             return a.panelCounter == b.panelCounter;
         }},
        {"wealth",
         [](auto& a, auto& b) {
             return a.wealth == b.wealth;
         }},
        {"locations",
         [](auto& a, auto& b) {
             return SameMap(a.locations, b.locations,
                            [](auto& x, auto& y) { return x.best == y.best && x.value == y.value; });
         }},
        {"technologies",
         [](auto& a, auto& b) {
             return a.technologies == b.technologies;
         }},
        {"research running",
         [](auto& a, auto& b) {
             return a.researchRunning == b.researchRunning;
         }},
        {"research name",
         [](auto& a, auto& b) {
             return a.researchName == b.researchName;
         }},
        {"research time",
         [](auto& a, auto& b) {
             return a.researchTime == b.researchTime;
         }},
        {"gender",
         [](auto& a, auto& b) {
             return a.gender == b.gender;
         }},
        {"logo",
         [](auto& a, auto& b) {
             return a.logo == b.logo;
         }},
        {"applied bonuses",
         [](auto& a, auto& b) {
             return a.appliedBonuses == b.appliedBonuses;
         }},
        {"tasks",
         [](auto& a, auto& b) {
             return SameMap(a.tasks, b.tasks, SameTask);
         }},
        {"quest progress",
         [](auto& a, auto& b) {
             return a.questProgress == b.questProgress;
         }},
        {"running quests",
         [](auto& a, auto& b) {
             return a.runningQuests == b.runningQuests;
         }},
        {"character quests",
         [](auto& a, auto& b) {
             return a.characterQuests == b.characterQuests;
         }},
        {"enabled characters",
         [](auto& a, auto& b) {
             return a.enabledCharacters == b.enabledCharacters;
         }},
        {"research points",
         [](auto& a, auto& b) {
             return a.researchPoints == b.researchPoints;
         }},
        {"quest start-up values",
         [](auto& a, auto& b) {
             return a.questStartValues == b.questStartValues;
         }},
    };
    return fields;
}

// Takes a state that is not const because Write is called on it. The length comes from the stream
// and not from a terminator, since the file form is full of zero bytes.
std::string WriteToBytes(cGameState& state) {
    cMemoryStream stream;
    EXPECT_TRUE(state.Write(stream));
    // A null buffer is replaced by an empty text, as a std::string must not be built from a null
    // pointer.
    return std::string(stream.GetBuffer() ? stream.GetBuffer() : "", stream.GetSize());
}

bool ReadFromBytes(cGameState& state, const std::string& bytes) {
    cMemoryStream stream;
    stream.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    // Writing leaves the position at the end of the data, so without going back to the start Read
    // would find nothing.
    stream.Seek(0, 0);
    return state.Read(stream);
}

// Overwrites four bytes in place, lowest byte first, as the file form stores its numbers:
// 0x40000000 becomes 00 00 00 40. The length of the text stays the same, so the marks taken before
// remain valid. The caller must leave room for all four bytes from `at` on.
void PatchU32(std::string& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Reads the bytes into a new record; the fields in `loaded` must equal the filled record's, every
// other field a new record's.
void ExpectFields(const std::string& bytes, const std::vector<bool>& loaded, bool intact) {
    // Three records play together: `filled` holds what a field must equal when it was read,
    // `fresh` what it must equal when it was not, and `read` is the one under test.
    cGameState filled, fresh, read;
    Fill(filled);
    ::testing::internal::CaptureStderr();
    // A damaged file makes Read return false, yet the fields that could be read are still in the
    // record; the loop below checks them one by one.
    EXPECT_EQ(ReadFromBytes(read, bytes), intact);
    std::string log = ::testing::internal::GetCapturedStderr();
    // Damage has to be reported and an intact file must stay silent, so the log is empty exactly
    // when the read succeeds.
    EXPECT_EQ(log.empty(), intact) << log;
    // The record counts as loaded even after a damaged read, down to a file of no bytes at all.
    EXPECT_TRUE(read.loaded);
    for (size_t i = 0; i < Fields().size(); ++i) {
        const sField& field = Fields()[i];
        // Both directions are checked: a field marked false must hold the default, so a value read
        // halfway and left in the record fails here too.
        if (loaded[i])
            EXPECT_TRUE(field.same(read, filled)) << field.name << " was not read";
        else
            EXPECT_TRUE(field.same(read, fresh)) << field.name << " does not keep its value";
    }
}

TEST(GameState, NewRecordIsANewGame) {
    cGameState state;
    EXPECT_FALSE(state.loaded);
    EXPECT_TRUE(state.gender);
    EXPECT_EQ(state.logo, 0);
    EXPECT_EQ(state.wealth, 0);
    EXPECT_EQ(state.researchPoints, 0);
    EXPECT_TRUE(state.locations.empty());
    EXPECT_TRUE(state.GetName().empty());
    // A new game's file is 70 bytes long: the numbers are 0, the text and the lists are only their
    // zero counts, and the one byte that is not 0 is the gender, which starts as true.
    EXPECT_EQ(WriteToBytes(state), cByteBuilder()
                                       .F32(0)
                                       .F32(0)
                                       .I32(0)
                                       .I32(0)
                                       .U32(0)
                                       .U32(0)
                                       .Byte(0)
                                       .Str("")
                                       .F32(0)
                                       .Byte(1)
                                       .I32(0)
                                       .U32(0)
                                       .U32(0)
                                       .U32(0)
                                       .U32(0)
                                       .U32(0)
                                       .U32(0)
                                       .I32(0)
                                       .U32(0)
                                       .Bytes());
}

TEST(GameState, FileFormIsByteExactAndRoundTrips) {
    cGameState state;
    Fill(state);
    const std::string bytes = FilledBytes().Bytes();
    EXPECT_EQ(WriteToBytes(state), bytes);

    // Every saved field comes back; none of the others does.
    ExpectFields(bytes, std::vector<bool>(19, true), true);
    cGameState read;
    ASSERT_TRUE(ReadFromBytes(read, bytes));
    // Fill gave these members values, but the bytes do not carry them, so a record that was read
    // shows the defaults. Should one of them ever be saved, this block and FilledBytes have to
    // change together.
    EXPECT_EQ(read.maxPeople, 0);
    EXPECT_EQ(read.initialPeople, 0);
    EXPECT_EQ(read.locationTotal, 0);
    EXPECT_EQ(read.income, 0);
    EXPECT_EQ(read.lastLevel, "");
    EXPECT_EQ(read.money, 0);
    EXPECT_EQ(read.materials, 0);
    EXPECT_EQ(read.workers, 0);
    EXPECT_EQ(read.busyWorkers, 0);

    // Reading empties maps and resizes vectors: a full record read from a new game's file is a new game.
    cGameState fresh;
    // The record is filled before it reads the file of a new game, so an entry that Read merely
    // added to, and did not replace, would still be there afterwards.
    Fill(read);
    ASSERT_TRUE(ReadFromBytes(read, WriteToBytes(fresh)));
    for (const sField& field : Fields())
        EXPECT_TRUE(field.same(read, fresh)) << field.name;
}

TEST(GameState, Resets) {
    cGameState state;
    Fill(state);
    state.SetName(u"Ann");
    // Clears the values of one level, which are the level time, money, materials, workers and
    // tasks, and leaves the player's progress such as wealth and research points as it was.
    state.ResetLevel();
    EXPECT_EQ(state.levelTime, 0);
    EXPECT_EQ(state.money, 0);
    EXPECT_EQ(state.materials, 0);
    EXPECT_EQ(state.workers, 0);
    EXPECT_EQ(state.busyWorkers, 0);
    EXPECT_TRUE(state.tasks.empty());
    EXPECT_EQ(state.wealth, 123456);
    EXPECT_EQ(state.researchPoints, 77);
    EXPECT_TRUE(state.researchRunning);
    EXPECT_EQ(state.locations.size(), 2u);

    // ResetLevel has emptied part of the record, so it is filled again; otherwise ResetAll would
    // find those fields at their defaults already and the checks would prove nothing about it.
    Fill(state);
    state.ResetAll();
    cGameState fresh;
    // Fifteen of the 19 saved fields go back to a new record's values. The other four are the
    // logo, the gender, the applied bonuses and the enabled characters, and they are checked below
    // as kept.
    for (const char* name :
         {"level time", "income timer", "panel counter", "wealth", "locations", "technologies",
          "research running", "research name", "research time", "tasks", "quest progress", "running quests",
          "character quests", "research points", "quest start-up values"})
        for (const sField& field : Fields()) {
            // The names have to be spelled as in Fields(), because a name without a match would
            // check nothing.
            if (std::string(field.name) == name) {
                EXPECT_TRUE(field.same(state, fresh)) << name << " is not reset";
            }
        }
    EXPECT_EQ(state.lastLevel, "");
    EXPECT_EQ(state.income, 0);
    // Left alone.
    EXPECT_EQ(state.GetName(), u"Ann");
    EXPECT_FALSE(state.gender);
    EXPECT_EQ(state.logo, 3);
    EXPECT_EQ(state.enabledCharacters.size(), 2u);
    EXPECT_EQ(state.appliedBonuses.size(), 2u);
    EXPECT_EQ(state.maxPeople, 10);
    EXPECT_EQ(state.initialPeople, 4);
    EXPECT_EQ(state.locationTotal, 9);
}

TEST(GameState, CutAtEveryByteKeepsWhatWasWhole) {
    const cByteBuilder built = FilledBytes();
    const std::string bytes = built.Bytes();
    // A field ends where the next one begins, so the ends are the marks without the first one, and
    // the last field ends with the file.
    std::vector<size_t> ends(built.Marks().begin() + 1, built.Marks().end());
    ends.push_back(bytes.size());
    // Stops one byte short of the whole file, since the full length is the intact case and
    // ExpectFields is told to expect damage here.
    for (size_t length = 0; length < bytes.size(); ++length) {
        SCOPED_TRACE(length);
        std::vector<bool> loaded;
        // A field counts as read once its last byte is inside the cut. At length 7 the level time,
        // which ends at 4, is there, while the income timer, which ends at 8, keeps its default.
        for (size_t end : ends)
            loaded.push_back(end <= length);
        ExpectFields(bytes.substr(0, length), loaded, false);
    }
}

TEST(GameState, HugeCountsAreRefused) {
    const cByteBuilder built = FilledBytes();
    const std::vector<size_t>& marks = built.Marks();
    struct {
        size_t field;
        // Most cases patch the count at the start of a field, some a length further in. For the
        // character quests 4 + 8 skips the number of characters and the text "anna", and so lands
        // on the count of her quests.
        size_t offset; // from the field's start
    } counts[] = {
        {4, 0},  {5, 0},  {7, 0},  {11, 0},     {12, 0},
        {13, 0}, {14, 0}, {15, 0}, {15, 4 + 8}, // the first character's quest list
        {16, 0}, {18, 0}, {11, 4},              // a string inside a vector
    };
    for (const auto& c : counts) {
        // The sample file is 309 bytes long, so even 1000 entries cannot be in it. The two large
        // counts also test the arithmetic: 0x40000000 * 4 is 2^32, which is 0 in 32 bits and would
        // slip past a check that multiplies in that width.
        for (uint32_t huge : {0xFFFFFFFFu, 0x40000000u, 1000u}) {
            SCOPED_TRACE(testing::Message() << Fields()[c.field].name << " + " << c.offset << " = " << huge);
            std::string bytes = built.Bytes();
            PatchU32(bytes, marks[c.field] + c.offset, huge);
            std::vector<bool> loaded;
            // After a refused count nobody can tell where the next field starts, so this field and
            // all those behind it keep their defaults. A refused number or bool differs: its width
            // is known and reading goes on after it.
            for (size_t i = 0; i < 19; ++i)
                loaded.push_back(i < c.field);
            ExpectFields(bytes, loaded, false);
        }
    }
}

TEST(GameState, NonFiniteTimersAreRefused) {
    const cByteBuilder built = FilledBytes();
    // The three saved floats: level time, income timer and research time.
    for (size_t field : {0u, 1u, 8u}) {
        for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity()}) {
            SCOPED_TRACE(testing::Message() << Fields()[field].name << " = " << bad);
            std::string bytes = built.Bytes();
            uint32_t bits;
            // The bits are copied because PatchU32 takes a whole number; a cast would convert the
            // value, and for a NaN or an infinity that conversion is undefined.
            std::memcpy(&bits, &bad, 4);
            PatchU32(bytes, built.Marks()[field], bits);
            // Only the refused timer keeps its value; the fields after it are still read.
            std::vector<bool> loaded(19, true);
            loaded[field] = false;
            ExpectFields(bytes, loaded, false);
        }
    }
}

// A number is read within the range the game reaches, the bounds themselves included: one outside is refused
// on its own, the field keeps a new record's value and every other field is read.
TEST(GameState, NumbersOutOfTheirRangeAreRefusedOneByOne) {
    const cByteBuilder built = FilledBytes();
    // A pointer to a member lets the cases for both fields share one loop, which reads the result
    // back through `read.*c.member`.
    const int cGameState::*points = &cGameState::researchPoints;
    struct {
        size_t field;
        const int cGameState::*member;
        // Each bound is tried together with the value just beyond it. The value 5 + (1 << 24) is
        // stored as 05 00 00 01 and 5 - (1 << 24) as 05 00 00 FF, so each differs from a stored 5
        // in its top byte alone.
        int64_t value;
        bool kept;
    } cases[] = {
        {17, points, kFewestResearchPoints, true},
        {17, points, kFewestResearchPoints - 1, false},
        {17, points, kMostResearchPoints, true},
        {17, points, kMostResearchPoints + 1, false},
        {17, points, 5 + (1 << 24), false}, // one changed byte
        {17, points, 5 - (1 << 24), false},
        {3, &cGameState::wealth, 0, true},
        {3, &cGameState::wealth, -1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << Fields()[c.field].name << " = " << static_cast<int32_t>(c.value));
        std::string bytes = built.Bytes();
        // The cast keeps the low 32 bits, which turns a negative value into the same four bytes
        // that a signed number has in the file: -1 is stored as FF FF FF FF.
        PatchU32(bytes, built.Marks()[c.field], static_cast<uint32_t>(c.value));
        cGameState read;
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(ReadFromBytes(read, bytes), c.kept);
        ::testing::internal::GetCapturedStderr();
        // A refused number leaves 0, the default of both members, and not the nearest allowed
        // value.
        EXPECT_EQ(read.*c.member, c.kept ? c.value : 0);
        // The start-up values are the last field of the file, so finding their one entry shows
        // that the reading went on to the end.
        EXPECT_EQ(read.questStartValues.size(), 1u) << "the field after it is read";
    }
}

// The game writes a bool as 1 or 0; any other byte is refused on its own, the field keeps its value.
TEST(GameState, BoolBytesOtherThanOneOrZeroAreRefused) {
    const cByteBuilder built = FilledBytes();
    // The two bools that are fields of their own: research running is 6 and gender is 9.
    for (size_t field : {6u, 9u}) {
        for (uint8_t byte : {2, 0xFE, 0xFF}) {
            // Braces turn the byte into an int, since a uint8_t would be printed as a character.
            SCOPED_TRACE(testing::Message() << Fields()[field].name << " = " << int{byte});
            std::string bytes = built.Bytes();
            bytes[built.Marks()[field]] = static_cast<char>(byte);
            std::vector<bool> loaded(19, true);
            loaded[field] = false;
            ExpectFields(bytes, loaded, false);
        }
    }
}

// Read against the content's names, an entry naming what the content does not have is dropped and the read
// reports damage; a research an earlier build sold is among the names and read as it is.
TEST(GameState, NamesTheContentDoesNotHaveAreDropped) {
    // Read checks against names that all records share, so the file is written once and read again
    // under a different set of names for each case.
    cGameState filled;
    Fill(filled);
    const std::string bytes = WriteToBytes(filled);
    // The set of tasks holds the keys of the tasks as well as their texts, because either may cost
    // a task its place: without "build" the entry t1 goes, although "t1" itself is known.
    sContentNames all{{"location1", "location2"}, {"crane", "drill", "bridge"}, {"q1", "q2", "q3"},
                      {"anna", "bob"},           {"t1", "t2", "build", ""}};
    struct {
        const char* what;
        // Each case takes one name out of a copy of the full set, then `dropped` looks for what
        // has to be gone and for the neighbour that has to stay.
        std::function<void(sContentNames&)> drop;
        std::function<bool(const cGameState&)> dropped;
    } cases[] = {
        {"a location", [](sContentNames& n) { n.locations.erase("location2"); },
         [](const cGameState& s) { return s.locations.size() == 1 && s.locations.count("location1"); }},
        {"a research", [](sContentNames& n) { n.researches.erase("drill"); },
         [](const cGameState& s) { return s.technologies.size() == 1 && s.researchName == "bridge"; }},
        {"the running research", [](sContentNames& n) { n.researches.erase("bridge"); },
         [](const cGameState& s) { return !s.researchRunning && s.researchName.empty() && s.researchTime == 0; }},
        {"a task's icon", [](sContentNames& n) { n.tasks.erase("build"); },
         [](const cGameState& s) { return s.tasks.size() == 1 && s.tasks.count("t2"); }},
        {"a quest", [](sContentNames& n) { n.quests.erase("q1"); },
         [](const cGameState& s) {
             // The quest disappears from the running ones and from anna's list, but anna herself
             // stays with the quest that is still known.
             return s.runningQuests.empty() && s.characterQuests.at("anna") == std::vector<std::string>{"q2"};
         }},
        {"a character", [](sContentNames& n) { n.characters.erase("bob"); },
         [](const cGameState& s) {
             return s.enabledCharacters == std::vector<std::string>{"anna"} && !s.characterQuests.count("bob");
         }},
    };
    {
        // The full set goes first as the counter-check: with all names known the same bytes read
        // without damage, so the failures below come from the one name removed.
        cGameState::SetContentNames(std::make_shared<const sContentNames>(all));
        cGameState read;
        EXPECT_TRUE(ReadFromBytes(read, bytes)) << "every name known";
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sContentNames names = all;
        c.drop(names);
        cGameState::SetContentNames(std::make_shared<const sContentNames>(names));
        cGameState read;
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(ReadFromBytes(read, bytes));
        EXPECT_NE(::testing::internal::GetCapturedStderr().find("none of this build's content"), std::string::npos);
        EXPECT_TRUE(c.dropped(read));
        EXPECT_EQ(read.wealth, filled.wealth) << "the rest is read";
        // This holds for the dropped quest as well: the progress noted for q1 stays in the record
        // even when q1 is not among the names.
        EXPECT_EQ(read.questProgress, filled.questProgress) << "the rest is read";
    }
    // The names are static and outlive this test. Left in place they would filter the records that
    // later tests read in the same process.
    cGameState::SetContentNames(nullptr);
}

TEST(GameState, StringVectorHelpers) {
    cMemoryStream stream;
    ASSERT_TRUE(WriteStringVector(stream, {"a", "", "bc"}));
    EXPECT_EQ(std::string(stream.GetBuffer(), stream.GetSize()),
              cByteBuilder().Strings({"a", "", "bc"}).Bytes());
    stream.Seek(0, 0);
    // Starts with four entries where the stream has three, so a read that only overwrites and does
    // not shrink the vector would leave "w" behind.
    std::vector<std::string> read{"x", "y", "z", "w"};
    ASSERT_TRUE(ReadStringVector(stream, read));
    EXPECT_EQ(read, (std::vector<std::string>{"a", "", "bc"}));

    // The count promises three strings and only one follows. The read must fail without handing
    // over the one it did find.
    std::string cut = cByteBuilder().U32(3).Str("a").Bytes();
    cMemoryStream short_;
    short_.Write(cut.data(), static_cast<uint32_t>(cut.size()));
    short_.Seek(0, 0);
    EXPECT_FALSE(ReadStringVector(short_, read));
    EXPECT_EQ(read, (std::vector<std::string>{"a", "", "bc"})); // unchanged
}

// ---------------------------------------------------------------------------------------------------
// Through the profile manager

class GameStateProfileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(m_folder.Path().empty());
        // The folder has to be set before Start, so that the manager made there works in the
        // temporary folder.
        cConfig::Instance()->SetValue("engine_directory", m_folder.Path());
        Start();
    }
    // Runs before the members are destroyed, so the manager goes while the folder it writes to
    // still exists.
    void TearDown() override { delete cProfileManager::Peek(); }
    // Also serves as a restart within a test: the old manager is deleted and a new one comes up
    // from the files alone. Pointers to profiles from before the call must not be used afterwards.
    cProfileManager* Start() {
        delete cProfileManager::Peek();
        m_manager = cProfileManager::Create();
        m_manager->Init(&CreateGameState, nullptr, 8);
        return m_manager;
    }

    cTempFolder m_folder;
    cProfileManager* m_manager = nullptr;
};

TEST_F(GameStateProfileTest, TheCurrentGameStateFollowsTheSelection) {
    EXPECT_EQ(cGameState::GetCurrent(), nullptr);
    ASSERT_TRUE(m_manager->CreateProfile(u"A"));
    ASSERT_TRUE(m_manager->CreateProfile(u"B"));
    ASSERT_TRUE(m_manager->SelectProfile(u"A"));
    cGameState* a = cGameState::GetCurrent();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, m_manager->FindProfile(u"A"));
    EXPECT_FALSE(a->loaded); // no file yet
    Fill(*a);

    ASSERT_TRUE(m_manager->SelectProfile(u"B"));
    EXPECT_EQ(cGameState::GetCurrent(), m_manager->FindProfile(u"B"));
    // B is the current profile here. Deleting it leaves no current state at all; the manager does
    // not fall back to A.
    ASSERT_TRUE(m_manager->DeleteProfile(u"B"));
    EXPECT_EQ(cGameState::GetCurrent(), nullptr);

    // After a restart the saved fields are back and the level's are 0 until the level sets them.
    ASSERT_TRUE(m_manager->SelectProfile(u"A"));
    // The new manager finds both the profile and the selection on disk, so A is current again
    // without a call of SelectProfile.
    Start();
    cGameState* again = cGameState::GetCurrent();
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->loaded);
    cGameState filled;
    Fill(filled);
    for (const sField& field : Fields())
        EXPECT_TRUE(field.same(*again, filled)) << field.name;
    EXPECT_EQ(again->money, 0);
    EXPECT_EQ(again->maxPeople, 0);
    EXPECT_EQ(again->locationTotal, 0);
}

TEST_F(GameStateProfileTest, ACutProfileIsReadAsFarAsItGoesAndKept) {
    ASSERT_TRUE(m_manager->CreateProfile(u"A"));
    const cByteBuilder built = FilledBytes();
    // Cuts six bytes into the tasks, field 12: their count is whole, but only two of the four
    // bytes of the first key's length are left. The fields before it can be read and those from
    // the tasks on cannot.
    const std::string cut = built.Bytes().substr(0, built.Marks()[12] + 6);
    // The file is named after the code of the character in the name: A is 65.
    ASSERT_TRUE(cTempFolder::WriteFile(m_folder / "65.profile", cut));

    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(m_manager->SelectProfile(u"A"));
    std::string log = ::testing::internal::GetCapturedStderr();
    // The warning has to name the field at which the reading stopped.
    EXPECT_NE(log.find("(tasks)"), std::string::npos) << log;
    cGameState* state = cGameState::GetCurrent();
    EXPECT_EQ(state->wealth, 123456);
    EXPECT_EQ(state->appliedBonuses.size(), 2u);
    EXPECT_TRUE(state->tasks.empty());
    EXPECT_EQ(state->researchPoints, 0);

    state->researchPoints = 5;
    ASSERT_TRUE(m_manager->SaveProfile(state));
    // Saving over a damaged file first puts its bytes aside unchanged, so whatever could not be
    // read remains available next to the new file.
    EXPECT_EQ(cTempFolder::ReadFile(m_folder / "65.profile.damaged.bak"), cut);
    cGameState reread;
    // The file written in its place is whole again: it holds what was rescued, the wealth,
    // together with the new research points.
    ASSERT_TRUE(ReadFromBytes(reread, cTempFolder::ReadFile(m_folder / "65.profile")));
    EXPECT_EQ(reread.wealth, 123456);
    EXPECT_EQ(reread.researchPoints, 5);
}

// A child process saves two versions of a profile in turn and is killed at random moments: the
// file on disk must always be one of them, whole.
TEST_F(GameStateProfileTest, AKilledSaveLeavesTheOldOrTheNewFile) {
    ASSERT_TRUE(m_manager->CreateProfile(u"A"));
    ASSERT_TRUE(m_manager->SelectProfile(u"A"));
    cGameState* older = cGameState::GetCurrent();
    Fill(*older);
    for (int i = 0; i < 3000; ++i) // large enough that a write takes more than one step
        older->locations["location" + std::to_string(i)] = {i % 5, i};
    cGameState newer;
    // The same name gives the same file, so both records are saved to one path and the kill can
    // come between the two versions.
    newer.SetName(u"A");
    Fill(newer);
    newer.locations = older->locations;
    newer.wealth = 999;
    // Location 7 had best = 7 % 5 = 2. The two versions differ in numbers of fixed width only, so
    // their files are equally long, and only a comparison of the contents can tell them apart or
    // show a mixture.
    newer.locations["location7"].best = 4;

    // How long one save takes here: the kills are spread over a few saves' time.
    auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(m_manager->SaveProfile(&newer));
    // The older record is saved last, which leaves its bytes on disk for the snapshot below. Two
    // saves were timed, hence the division by 2.
    ASSERT_TRUE(m_manager->SaveProfile(older));
    auto perSave =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started) / 2;
    const std::string path = m_folder / "65.profile";
    const std::string olderBytes = cTempFolder::ReadFile(path);
    const std::string newerBytes = WriteToBytes(newer);
    const std::string index = cTempFolder::ReadFile(m_folder / "profiles.data");
    ASSERT_NE(olderBytes, newerBytes);

    std::mt19937 random(20261214);
    // Microseconds from 0 to about three saves: if one save takes 400, the delays run from 0 to
    // 1201. The seed is fixed, but where in a save a kill falls still depends on the timing of the
    // machine.
    std::uniform_int_distribution<long> delay(0, 3 * static_cast<long>(perSave.count()) + 1);
    int sawOlder = 0, sawNewer = 0, midSave = 0;
    for (int round = 0; round < 40; ++round) {
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(ready[0]);
            // Endless on purpose, the kill is the normal way out. Even rounds save the newer
            // record, odd ones the older, and the index is written in every third round so that
            // kills can hit that file too.
            for (unsigned i = 0;; ++i) {
                m_manager->SaveProfile(i % 2 ? static_cast<cProfile*>(older) : &newer);
                if (i % 3 == 0)
                    m_manager->SaveIndex();
                // Reports to the parent once, after the first save and the first index are done.
                // On failure _exit ends the child without running the test framework's or the
                // fixture's cleanup a second time.
                if (i == 0 && write(ready[1], "r", 1) != 1)
                    _exit(1);
            }
        }
        // The parent must close its own writing end. Otherwise a child that dies early would leave
        // the read below waiting for ever, where it now returns 0 and fails the test.
        close(ready[1]);
        char byte;
        ASSERT_EQ(read(ready[0], &byte, 1), 1); // the child has finished its first save
        close(ready[0]);
        usleep(static_cast<useconds_t>(delay(random)));
        // SIGKILL cannot be caught, so the child gets no chance to finish or to tidy up.
        kill(child, SIGKILL);
        int status = 0;
        // Waits until the child is really gone; before that it might still change the files that
        // are compared next.
        ASSERT_EQ(waitpid(child, &status, 0), child);

        const std::string onDisk = cTempFolder::ReadFile(path);
        bool isOlder = onDisk == olderBytes, isNewer = onDisk == newerBytes;
        EXPECT_TRUE(isOlder || isNewer) << "round " << round << ": " << onDisk.size() << " bytes";
        sawOlder += isOlder;
        sawNewer += isNewer;
        // A temporary file left behind tells that the kill came during a save. The count is only
        // printed, since how many kills hit one is a matter of chance.
        midSave += std::filesystem::exists(m_folder / "temp_file");
        // The list of profiles does not change during the loop, so the index must keep the same
        // bytes whether or not it was being rewritten.
        EXPECT_TRUE(cTempFolder::ReadFile(m_folder / "profiles.data") == index) << "round " << round;
    }
    std::printf("after kills: %d times the older file, %d times the newer, %d kills during a save\n",
                sawOlder, sawNewer, midSave);

    Start();
    cGameState* state = cGameState::GetCurrent();
    ASSERT_NE(state, nullptr);
    EXPECT_TRUE(state->wealth == 123456 || state->wealth == 999);
    // Whichever version survived, a restarted manager must read it without finding damage.
    EXPECT_FALSE(state->IsDamaged());
}

} // namespace

namespace {

TEST_F(GameStateProfileTest, AListEntryShowsTheSavedLogoOfAPlayerNeverSelected) {
    ASSERT_TRUE(m_manager->CreateProfile(u"A"));
    ASSERT_TRUE(m_manager->CreateProfile(u"B"));
    ASSERT_TRUE(m_manager->SelectProfile(u"A"));
    cGameState::GetCurrent()->logo = 3;
    ASSERT_TRUE(m_manager->SelectProfile(u"B")); // A is written as B becomes current
    // After the restart B is current and A is known only by name; its own file has not been read
    // yet, which the check of `loaded` below confirms.
    Start();

    auto* entry = new cGameObject("entry", nullptr);
    auto* logo = new cGameObject("logo", entry);
    // Hidden beforehand, so that the visible picture found later is the work of ShowProfileInfo.
    logo->SetVisible(false);
    auto* record = static_cast<cGameState*>(m_manager->FindProfile(u"A"));
    ASSERT_NE(record, nullptr);
    ASSERT_FALSE(record->loaded);

    m_manager->ShowProfileInfo(u"A", entry);
    EXPECT_TRUE(record->loaded); // read for the list without being selected
    EXPECT_TRUE(logo->properties.visible);
    EXPECT_EQ(logo->properties.GetProperty("logo"), "3");

    // An entry without a "logo" child is left alone.
    auto* bare = new cGameObject("bare", nullptr);
    m_manager->ShowProfileInfo(u"A", bare);
    delete bare;
    delete entry;
}

} // namespace
