/*
 * Holds one player's progress and moves it to and from the profile stream, while a file-wide
 * pointer tells which record is current. Write puts the fields out untagged in a fixed sequence,
 * and Read takes them back in that sequence through a field reader that tells data that ended
 * early from single values that are refused. Entries are then matched against the content's names,
 * either at the end of Read or later by CheckContentNames if the names arrive after the record.
 * Resource changes run through one function that widens, limits and stores the counter, and
 * payments go through it after asking whether the price is held.
 */
#include "game/game_state.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "game/building_manager.h"
#include "source/binary_io.h"
#include "source/log.h"
#include "source/math_utils.h"
#include "source/scene/game_object.h"
#include "source/string_utils.h"
#include "sources/win32/stream.h"

namespace {

// Does not own the record. OnSelect sets it and the destructor of that same record clears it, so
// it does not outlast the object.
cGameState* g_currentGameState = nullptr;

// Smallest file form of one entry, for checking a count against the bytes left.
const uint32_t kMinString = 4;
// A name and two 32-bit numbers, 12 bytes. With 100 bytes left, a count of 9 locations is already
// impossible, as they need at least 108.
const uint32_t kMinLocation = kMinString + 8;
const uint32_t kMinTechnology = kMinString + 1;
// Name, text, done flag, three 32-bit numbers and description: 4 + 4 + 1 + 12 + 4 = 25 bytes. A
// field added to a task in Write must be added here as well.
const uint32_t kMinTask = kMinString + kMinString + 1 + 12 + kMinString;
const uint32_t kMinStringPair = 2 * kMinString;

// The count goes first because ReadVector checks it against the bytes left before reading a
// string.
void WriteVector(cBinaryWriter& out, const std::vector<std::string>& strings) {
    out.U32(static_cast<uint32_t>(strings.size()));
    for (const std::string& text : strings)
        out.String(text);
}

// Fills a local vector and swaps it in at the end, so a list cut off halfway does not replace part
// of the caller's.
bool ReadVector(cBinaryReader& in, std::vector<std::string>& strings) {
    uint32_t count;
    if (!in.Count(count, kMinString))
        return false;
    // Allocated only after the count has passed its check: a damaged count would otherwise ask for
    // memory far beyond the file's size.
    std::vector<std::string> read(count);
    for (std::string& text : read)
        if (!in.String(text))
            return false;
    strings.swap(read);
    return true;
}

bool ReadStringMap(cBinaryReader& in, std::map<std::string, std::string>& map) {
    uint32_t count;
    if (!in.Count(count, kMinStringPair))
        return false;
    std::map<std::string, std::string> read;
    for (uint32_t i = 0; i < count; ++i) {
        std::string key, value;
        if (!in.String(key) || !in.String(value))
            return false;
        // A key that occurs twice in the file keeps its last value.
        read[key] = value;
    }
    map.swap(read);
    return true;
}

void WriteStringMap(cBinaryWriter& out, const std::map<std::string, std::string>& map) {
    out.U32(static_cast<uint32_t>(map.size()));
    for (const auto& entry : map) {
        out.String(entry.first);
        out.String(entry.second);
    }
}

// Reads the fields in order, each whole or not at all; after the first failure nothing more is read. Each
// field belongs to a part of the progress as the player knows it: a part is lost when a field of it could not
// be read or a value of it was refused.
class cFieldReader {
public:
    explicit cFieldReader(cStream& stream) : m_in(stream) {}

    // For the readers given to Field. Reading through it outside Field would move the position
    // without a failure being noted or a part being marked.
    cBinaryReader& In() { return m_in; }
    // After a failure the position in the data means nothing any more, so reading stops; after a
    // refusal the value was read whole and the next field is still in its place.
    bool Failed() const { return m_failed; }
    bool Refused() const { return m_refused; }
    // Fields read whole before the first failure.
    int FieldsRead() const { return m_read; }
    // One bit for each eProgressPart value, the form in which IsPartLost tests them.
    uint32_t LostParts() const { return m_lost; }

    // Runs one field's reader unless an earlier field failed; logs where the data ended.
    template <class F> void Field(const char* name, eProgressPart part, F read) {
        // Kept for Refuse, which is called from inside the reader and is not told the part.
        m_part = part;
        // Fields after the failure are not read but still mark their parts. Data ending inside the
        // tasks loses Goals, and also Story and Researches, since quest fields and the research
        // points come later.
        if (m_failed) {
            Lose(part);
            return;
        }
        // Taken before the reader runs, so the log gives the start of the field and not the place
        // inside it where reading stopped.
        uint32_t at = m_in.Position();
        if (!read()) {
            m_failed = true;
            Lose(part);
            ZT_LOG(2, "Profile data cut off or invalid at byte %u (%s); the rest keeps its values", at, name);
        } else {
            ++m_read;
        }
    }

    // A timer must be a finite number: anything else would poison every later sum.
    void Timer(const char* name, eProgressPart part, float& field) {
        // A refused number still returns true: its bytes are consumed and the next field lines up.
        // Returning false would give up the whole rest of the file for one bad timer.
        Field(name, part, [&] {
            float value;
            if (!m_in.F32(value))
                return false;
            // No clock of the game runs backwards: a negative time is damage like a cut-off file.
            if (std::isfinite(value) && value >= 0.0f)
                field = value;
            else
                Refuse(name, std::to_string(value));
            return true;
        });
    }

    // A number the game holds within [lowest, highest]: one outside is damage, refused and the field left as
    // it was, so that one flipped bit does not show a debt of two milliard or sixteen million free points.
    void Ranged(const char* name, eProgressPart part, int& field, int32_t lowest, int32_t highest) {
        Field(name, part, [&] { return InRange(name, field, lowest, highest); });
    }

    // A value inside the current field's entries, as Ranged; false only when the data ended.
    bool InRange(const char* name, int& field, int32_t lowest, int32_t highest) {
        // Read into a local first, so a refused number does not touch the field. Both bounds are
        // allowed values.
        int32_t value;
        if (!m_in.I32(value))
            return false;
        if (value >= lowest && value <= highest)
            field = value;
        else
            Refuse(name, std::to_string(value));
        return true;
    }

    // The game writes a bool as 1 or 0: any other byte is damage, refused and the value left as it was.
    bool Flag(const char* name, bool& value) {
        // Read as a raw byte and not as a bool, so that a value such as 7 can be told from 1 and
        // refused.
        uint8_t byte;
        if (!m_in.Bytes(&byte, 1))
            return false;
        if (byte <= 1)
            value = byte == 1;
        else
            Refuse(name, std::to_string(byte));
        return true;
    }
    void FlagField(const char* name, eProgressPart part, bool& value) {
        Field(name, part, [&] { return Flag(name, value); });
    }

    // Refuses a value of the current field.
    void Refuse(const std::string& what, const std::string& value) {
        // Records the damage without stopping the reading; the part charged is that of the field
        // being read.
        m_refused = true;
        Lose(m_part);
        ZT_LOG(2, "Profile data: the %s %s is not a value the game reaches and is refused", what.c_str(),
               value.c_str());
    }

private:
    // Story, for example, has the value 5 and sets bit 32. LosePart in the record uses the same
    // layout and adds to the same mask later.
    void Lose(eProgressPart part) { m_lost |= 1u << static_cast<int>(part); }

    cBinaryReader m_in;
    bool m_failed = false;
    bool m_refused = false;
    int m_read = 0;
    uint32_t m_lost = 0;
    eProgressPart m_part = eProgressPart::Wealth;
};

// The content's names a file is read against; null until the game has loaded its content.
std::shared_ptr<const sContentNames> g_contentNames;

// Whether the content has the name; a kind of which the content has none is not checked.
bool Known(const std::set<std::string>& names, const std::string& name) {
    return names.empty() || names.count(name) != 0;
}

void LogUnknown(const char* kind, const std::string& name) {
    ZT_LOG(2, "Profile data: the %s \"%s\" is none of this build's content and is refused", kind,
           name.c_str());
}

// Drops the map's entries whose key the content does not have; true when one was dropped.
template <class Map> bool DropUnknownKeys(Map& map, const std::set<std::string>& names, const char* kind) {
    bool dropped = false;
    for (auto entry = map.begin(); entry != map.end();) {
        if (Known(names, entry->first)) {
            ++entry;
            continue;
        }
        // Logged before the erase, as the key is destroyed with its entry.
        LogUnknown(kind, entry->first);
        // Erasing gives the next entry, so the loop steps forward itself only for entries it
        // keeps.
        entry = map.erase(entry);
        dropped = true;
    }
    return dropped;
}

// The test runs once for each name, so each dropped name is logged once; the kept names stay in
// their order.
bool DropUnknown(std::vector<std::string>& list, const std::set<std::string>& names, const char* kind) {
    const size_t before = list.size();
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const std::string& name) {
                                  if (Known(names, name))
                                      return false;
                                  LogUnknown(kind, name);
                                  return true;
                              }),
               list.end());
    return list.size() != before;
}

} // namespace

cGameState::cGameState() {
    ResetAll();
}

cGameState::~cGameState() {
    // Destroying another player's record must leave the current one in place.
    if (g_currentGameState == this)
        g_currentGameState = nullptr;
}

cGameState* cGameState::GetCurrent() {
    return g_currentGameState;
}

cProfile* CreateGameState() {
    return new cGameState();
}

void cGameState::OnSelect() {
    // Until this returns, GetCurrent still gives the former state or null, so code run by the base
    // class must not expect this record there.
    cProfile::OnSelect();
    g_currentGameState = this;
}

void cGameState::ShowInfo(cGameObject* entry) {
    // Read sets the flag as it starts, whatever its outcome, so a damaged file is not read again
    // each time the list is shown. The record is loaded even when there is no entry to show it in.
    if (!loaded)
        Load();
    if (!entry)
        return;
    cGameObject* logoChild = entry->node->FindChild("logo");
    if (!logoChild)
        return;
    logoChild->SetVisible(true);
    logoChild->properties.SetProperty("logo", std::to_string(logo));
}

void cGameState::ResetAll() {
    incomeTimer = 0;
    panelCounter = 0;
    researchPoints = 0;
    wealth = 0;
    locations.clear();
    technologies.clear();
    researchRunning = false;
    researchName.clear();
    researchTime = 0;
    questProgress.clear();
    characterQuests.clear();
    runningQuests.clear();
    questStartValues.clear();
    lastLevel.clear();
    income = 0;
    // Clears the level's own values too, so a new field of the level needs its reset only in
    // ResetLevel.
    ResetLevel();
}

void cGameState::SettleResearch(const cBuildingManager& catalogue) {
    // Without a research table every entry would look retired.
    if (catalogue.researches.empty())
        return;
    for (auto entry = technologies.begin(); entry != technologies.end();) {
        // Learned and unbought entries are both dropped. With its entry gone, IsResearched answers
        // true for the name, which opens whatever waited for it.
        if (catalogue.FindResearch(entry->first)) {
            ++entry;
            continue;
        }
        ZT_LOG(1, "Player \"%s\": the research \"%s\" is no longer sold; its entry (%s) is dropped",
               WideToUtf8(GetName()).c_str(), entry->first.c_str(), entry->second ? "learned" : "unbought");
        entry = technologies.erase(entry);
    }
    // The running research is checked by its own name, as it is stored apart from the technology
    // map and need not have an entry there.
    if (researchRunning && !catalogue.FindResearch(researchName)) {
        ZT_LOG(1, "Player \"%s\": the running research \"%s\" is no longer sold; it ends and the lab is free",
               WideToUtf8(GetName()).c_str(), researchName.c_str());
        researchRunning = false;
        researchName.clear();
        researchTime = 0;
    }
}

bool cGameState::IsResearched(const std::string& name) const {
    // A missing entry means there is nothing to learn; only an entry holding false blocks.
    auto found = technologies.find(name);
    return found == technologies.end() || found->second;
}

namespace {

// The counter of the resource, const or not as the state is.
template <class State> auto ResourceCounter(State& state, eResource resource) -> decltype(&state.money) {
    switch (resource) {
    case eResource::Money:
        return &state.money;
    case eResource::Wealth:
        return &state.wealth;
    case eResource::Materials:
        return &state.materials;
    case eResource::Workers:
        return &state.workers;
    case eResource::BusyWorkers:
        return &state.busyWorkers;
    case eResource::ResearchPoints:
        return &state.researchPoints;
    }
    // Reached only by a value outside the enum. Held then answers 0 and Add changes nothing.
    return nullptr;
}

// Any delta beyond twice the int range holds a counter at its bound all the same; bounding it first keeps the
// 64-bit sum from overflowing.
int64_t BoundedDelta(int64_t delta) {
    // 2^33, twice the span of an int. Even from the lowest counter, -2147483648, adding it gives
    // 6442450944, still above the int maximum, so the bounded delta ends at the same limit as the
    // full one.
    const int64_t bound = int64_t{1} << 33;
    return std::clamp(delta, -bound, bound);
}

bool IsCountOfPeople(eResource resource) {
    return resource == eResource::Workers || resource == eResource::BusyWorkers;
}

} // namespace

// Only the first six characters count: "route_3" is paid with wealth. A name shorter than the
// prefix does not match.
eResource FastPriceResource(const std::string& researchName) {
    // The map's routes are named "route_" and the island's number.
    return researchName.compare(0, 6, "route_") == 0 ? eResource::Wealth : eResource::ResearchPoints;
}

int32_t cGameState::Held(eResource resource) const {
    const int* field = ResourceCounter(*this, resource);
    return field ? *field : 0;
}

bool cGameState::CanAfford(eResource resource, int32_t price) const {
    // Nothing to pay is met even by a debt.
    return price <= 0 || price <= Held(resource);
}

bool CanAfford(eResource resource, int32_t price) {
    const cGameState* state = cGameState::GetCurrent();
    return state ? state->CanAfford(resource, price) : price <= 0;
}

void cGameState::Add(eResource resource, int64_t delta) {
    int* field = ResourceCounter(*this, resource);
    if (!field)
        return;
    // Added in 64 bits and limited before it is stored. With 3 workers, a delta of -5 gives -2 and
    // is held at 0; with 999950 research points, a gain of 100 is held at 1000000, as Read would
    // refuse a larger number.
    int64_t sum = int64_t{*field} + BoundedDelta(delta);
    if (IsCountOfPeople(resource))
        sum = std::max<int64_t>(0, sum);
    // Held where a file read back takes it for whole.
    if (resource == eResource::ResearchPoints)
        sum = std::min<int64_t>(kMostResearchPoints, sum);
    *field = HoldToInt32(sum);
}

bool cGameState::Pay(eResource resource, int32_t price) {
    if (!CanAfford(resource, price))
        return false;
    // Widened before the sign is turned, because the lowest 32-bit number has no positive
    // counterpart in 32 bits.
    Add(resource, -int64_t{price});
    return true;
}

int32_t MedalRank(eMedal medal) {
    switch (medal) {
    case eMedal::Gold:
        return 1;
    case eMedal::Silver:
        return 2;
    case eMedal::Bronze:
        return 3;
    case eMedal::None:
        break;
    }
    return 0;
}

// The reverse of MedalRank for 1 to 3; 0 and every other number give no medal.
eMedal MedalFromRank(int32_t rank) {
    switch (rank) {
    case 1:
        return eMedal::Gold;
    case 2:
        return eMedal::Silver;
    case 3:
        return eMedal::Bronze;
    default:
        return eMedal::None;
    }
}

// The code is one more than the medal's place in the enum: none 1, bronze 2, silver 3, gold 4.
// Read takes the gold code as the highest result it accepts, so a higher code here would be
// refused on loading.
int32_t CompletedResult(eMedal medal) {
    switch (medal) {
    case eMedal::Gold:
        return 4;
    case eMedal::Silver:
        return 3;
    case eMedal::Bronze:
        return 2;
    case eMedal::None:
        break;
    }
    return 1;
}

// Level time and tasks are saved with the profile, while the money, materials and worker counts
// cleared here are not.
void cGameState::ResetLevel() {
    levelTime = 0;
    money = 0;
    materials = 0;
    workers = 0;
    busyWorkers = 0;
    tasks.clear();
}

// The sequence and width of these calls are the file format, with no tags or version number
// between the fields. Read must follow each change in the same place: a field inserted in the
// middle shifts all that come after it in files already written.
bool cGameState::Write(cStream& stream) {
    cBinaryWriter out(stream);
    out.F32(levelTime);
    out.F32(incomeTimer);
    out.I32(panelCounter);
    out.I32(wealth);
    out.U32(static_cast<uint32_t>(locations.size()));
    for (const auto& entry : locations) {
        out.String(entry.first);
        out.I32(entry.second.best);
        out.I32(entry.second.value);
    }
    out.U32(static_cast<uint32_t>(technologies.size()));
    for (const auto& entry : technologies) {
        out.String(entry.first);
        out.Bool(entry.second);
    }
    out.Bool(researchRunning);
    out.String(researchName);
    out.F32(researchTime);
    out.Bool(gender);
    out.I32(logo);
    WriteVector(out, appliedBonuses);
    out.U32(static_cast<uint32_t>(tasks.size()));
    for (const auto& entry : tasks) {
        const sTask& task = entry.second;
        out.String(entry.first);
        out.String(task.text);
        out.Bool(task.done);
        out.I32(task.current);
        out.I32(task.need);
        out.I32(task.kind);
        out.String(task.description);
    }
    WriteStringMap(out, questProgress);
    WriteVector(out, runningQuests);
    out.U32(static_cast<uint32_t>(characterQuests.size()));
    for (const auto& entry : characterQuests) {
        out.String(entry.first);
        WriteVector(out, entry.second);
    }
    WriteVector(out, enabledCharacters);
    out.I32(researchPoints);
    WriteStringMap(out, questStartValues);
    // The single writes are not checked; a failure of any of them is to be asked for here.
    return out.Ok();
}

bool cGameState::Read(cStream& stream) {
    // Set before anything is read, so a record whose file was damaged also counts as loaded.
    loaded = true;
    cFieldReader fields(stream);
    cBinaryReader& in = fields.In();
    const int32_t kMostInt = std::numeric_limits<int32_t>::max();
    using P = eProgressPart;

    fields.Timer("level time", P::Goals, levelTime);
    fields.Timer("income timer", P::Wealth, incomeTimer);
    fields.Field("panel counter", P::Wealth, [&] { return in.I32(panelCounter); });
    fields.Ranged("wealth", P::Wealth, wealth, 0, kMostInt);
    fields.Field("locations", P::Islands, [&] {
        uint32_t count;
        if (!in.Count(count, kMinLocation))
            return false;
        std::map<std::string, sLocationResult> read;
        for (uint32_t i = 0; i < count; ++i) {
            std::string name;
            // A result outside the medals refuses the entry; a negative value too, as no count of tourists
            // is.
            sLocationResult result{-1, -1};
            if (!in.String(name) ||
                !fields.InRange(("result of " + name).c_str(), result.best, 0,
                                CompletedResult(eMedal::Gold)) ||
                !fields.InRange(("tourists of " + name).c_str(), result.value, 0, kMostInt))
                return false;
            // Both numbers start at -1 and a refused one stays there. A result of 9 with 300
            // tourists arrives as -1 and 300, so this entry is skipped and the next is read as
            // usual.
            if (result.best >= 0 && result.value >= 0)
                read[name] = result;
        }
        // Replaces the old map only once the whole list was read; data ending in the third of five
        // entries leaves the map as it was.
        locations.swap(read);
        return true;
    });
    fields.Field("technologies", P::Researches, [&] {
        uint32_t count;
        if (!in.Count(count, kMinTechnology))
            return false;
        std::map<std::string, bool> read;
        for (uint32_t i = 0; i < count; ++i) {
            std::string name;
            bool on = false;
            if (!in.String(name) || !fields.Flag(("flag of the research " + name).c_str(), on))
                return false;
            // A refused flag leaves false, and the entry is kept as not learned. Dropping it would
            // make IsResearched count the research as learned.
            read[name] = on;
        }
        technologies.swap(read);
        return true;
    });
    fields.FlagField("research running", P::Researches, researchRunning);
    fields.Field("research name", P::Researches, [&] { return in.String(researchName); });
    fields.Timer("research time", P::Researches, researchTime);
    fields.FlagField("gender", P::Picture, gender);
    fields.Field("logo", P::Picture, [&] { return in.I32(logo); });
    fields.Field("applied bonuses", P::Islands, [&] { return ReadVector(in, appliedBonuses); });
    fields.Field("tasks", P::Goals, [&] {
        uint32_t count;
        if (!in.Count(count, kMinTask))
            return false;
        std::map<std::string, sTask> read;
        for (uint32_t i = 0; i < count; ++i) {
            std::string name;
            sTask task;
            // A task's numbers are what the level script gave, any of them (-1 completes a task).
            if (!in.String(name) || !in.String(task.text) || !fields.Flag("task's done flag", task.done) ||
                !in.I32(task.current) || !in.I32(task.need) || !in.I32(task.kind) ||
                !in.String(task.description))
                return false;
            read[name] = task;
        }
        tasks.swap(read);
        return true;
    });
    fields.Field("quest progress", P::Story, [&] { return ReadStringMap(in, questProgress); });
    fields.Field("running quests", P::Story, [&] { return ReadVector(in, runningQuests); });
    fields.Field("character quests", P::Story, [&] {
        uint32_t count;
        // The least a character takes is its name and the count of its quest list, 4 bytes each.
        if (!in.Count(count, 2 * kMinString))
            return false;
        std::map<std::string, std::vector<std::string>> read;
        for (uint32_t i = 0; i < count; ++i) {
            std::string name;
            std::vector<std::string> quests;
            if (!in.String(name) || !ReadVector(in, quests))
                return false;
            // A character listed twice keeps the later list.
            read[name].swap(quests);
        }
        characterQuests.swap(read);
        return true;
    });
    fields.Field("enabled characters", P::Story, [&] { return ReadVector(in, enabledCharacters); });
    fields.Ranged("research points", P::Researches, researchPoints, kFewestResearchPoints,
                  kMostResearchPoints);
    fields.Field("quest start-up values", P::Story, [&] { return ReadStringMap(in, questStartValues); });
    // Assigned, which forgets the losses of an earlier read, and so done before the names are
    // checked: DropUnknownNames adds its own bits, which this line would wipe if it came after.
    m_lostParts = fields.LostParts();
    const bool unknown = g_contentNames && DropUnknownNames(*g_contentNames);
    // True only when the data ended inside the very first field. A refused level time still counts
    // as a field read.
    if (fields.Failed() && fields.FieldsRead() == 0)
        NoteNothingRead();
    // False does not mean that nothing was kept: whatever was read whole and accepted is already
    // in the record.
    return !fields.Failed() && !fields.Refused() && !unknown;
}

// One set of names shared by all records. Setting it does not check a record already loaded;
// CheckContentNames does that.
void cGameState::SetContentNames(std::shared_ptr<const sContentNames> names) {
    g_contentNames = std::move(names);
}

bool cGameState::CheckContentNames() {
    // The drop comes last in the condition because it changes the record, and it must run only for
    // a loaded record with names at hand.
    if (!loaded || !g_contentNames || !DropUnknownNames(*g_contentNames))
        return false;
    NoteDamagedAfterRead();
    return true;
}

// Each group of entries is filtered first and its part marked once if something went, on top of
// the parts Read has already marked.
bool cGameState::DropUnknownNames(const sContentNames& names) {
    const bool islands = DropUnknownKeys(locations, names.locations, "location");
    if (islands)
        LosePart(eProgressPart::Islands);
    bool researches = DropUnknownKeys(technologies, names.researches, "research");
    // Checked apart from the map, since the running research is stored by name. Name, flag and
    // time are cleared together so that no time is left over for the next research.
    if (!researchName.empty() && !Known(names.researches, researchName)) {
        LogUnknown("running research", researchName);
        researchRunning = false;
        researchName.clear();
        researchTime = 0;
        researches = true;
    }
    if (researches)
        LosePart(eProgressPart::Researches);
    bool goals = false;
    for (auto entry = tasks.begin(); entry != tasks.end();) {
        // A task is named after the goal icon it shows.
        if (Known(names.tasks, entry->first) && Known(names.tasks, entry->second.text)) {
            ++entry;
            continue;
        }
        // LogUnknown puts quotes around the whole text; the inner ones close the task's name and
        // open the icon's, giving the task "a" with the icon "b".
        LogUnknown("task", entry->first + "\" with the icon \"" + entry->second.text);
        entry = tasks.erase(entry);
        goals = true;
    }
    if (goals)
        LosePart(eProgressPart::Goals);
    bool story = DropUnknown(runningQuests, names.quests, "running quest");
    // The call stands before "|| story" on purpose of order: the other way round, an earlier drop
    // would skip it and leave unknown names in the record.
    story = DropUnknownKeys(questStartValues, names.quests, "quest") || story;
    // Unknown characters go first, so the loop below filters only the quest lists of those that
    // stay. A character whose quests are all dropped keeps its entry with an empty list.
    story = DropUnknownKeys(characterQuests, names.characters, "character") || story;
    for (auto& entry : characterQuests)
        story = DropUnknown(entry.second, names.quests, "character's quest") || story;
    story = DropUnknown(enabledCharacters, names.characters, "character") || story;
    if (story)
        LosePart(eProgressPart::Story);
    return islands || researches || goals || story;
}

// Uses the same layout as the lists inside the profile, so a change to WriteVector changes both
// formats.
bool WriteStringVector(cStream& stream, const std::vector<std::string>& strings) {
    cBinaryWriter out(stream);
    WriteVector(out, strings);
    return out.Ok();
}

// Starts at the stream's present position and reads only this one list.
bool ReadStringVector(cStream& stream, std::vector<std::string>& strings) {
    cBinaryReader in(stream);
    return ReadVector(in, strings);
}
