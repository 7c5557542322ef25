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

cGameState* g_currentGameState = nullptr;

// Smallest file form of one entry, for checking a count against the bytes left.
const uint32_t kMinString = 4;
const uint32_t kMinLocation = kMinString + 8;
const uint32_t kMinTechnology = kMinString + 1;
const uint32_t kMinTask = kMinString + kMinString + 1 + 12 + kMinString;
const uint32_t kMinStringPair = 2 * kMinString;

void WriteVector(cBinaryWriter& out, const std::vector<std::string>& strings) {
    out.U32(static_cast<uint32_t>(strings.size()));
    for (const std::string& text : strings)
        out.String(text);
}

bool ReadVector(cBinaryReader& in, std::vector<std::string>& strings) {
    uint32_t count;
    if (!in.Count(count, kMinString))
        return false;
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

// Reads the fields in order, each whole or not at all; after the first failure nothing more is read.
class cFieldReader {
public:
    explicit cFieldReader(cStream& stream) : m_in(stream) {}

    cBinaryReader& In() { return m_in; }
    bool Failed() const { return m_failed; }
    bool Refused() const { return m_refused; }
    // Fields read whole before the first failure.
    int FieldsRead() const { return m_read; }

    // Runs one field's reader unless an earlier field failed; logs where the data ended.
    template <class F> void Field(const char* name, F read) {
        if (m_failed)
            return;
        uint32_t at = m_in.Position();
        if (!read()) {
            m_failed = true;
            ZT_LOG(2, "Profile data cut off or invalid at byte %u (%s); the rest keeps its values", at, name);
        } else {
            ++m_read;
        }
    }

    // A timer must be a finite number: anything else would poison every later sum.
    void Timer(const char* name, float& field) {
        Field(name, [&] {
            float value;
            if (!m_in.F32(value))
                return false;
            // No clock of the game runs backwards: a negative time is damage like a cut-off file.
            if (std::isfinite(value) && value >= 0.0f)
                field = value;
            else {
                m_refused = true;
                ZT_LOG(2, "Profile data: the %s %g is not a time the game keeps and is refused", name, value);
            }
            return true;
        });
    }

    // A count the game never lets fall below zero (the wealth): a negative one is damage, refused and
    // the field left as it was, so that one flipped bit does not show a debt of two milliard.
    void Count(const char* name, int& field) {
        Field(name, [&] {
            int32_t value;
            if (!m_in.I32(value))
                return false;
            if (value >= 0)
                field = value;
            else {
                m_refused = true;
                ZT_LOG(2, "Profile data: the %s %d is not a value the game reaches and is refused", name,
                       value);
            }
            return true;
        });
    }

    void Refuse(const char* what) {
        m_refused = true;
        ZT_LOG(2, "Profile data: %s is not a value the game reaches and is refused", what);
    }

private:
    cBinaryReader m_in;
    bool m_failed = false;
    bool m_refused = false;
    int m_read = 0;
};

} // namespace

cGameState::cGameState() {
    ResetAll();
}

cGameState::~cGameState() {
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
    cProfile::OnSelect();
    g_currentGameState = this;
}

void cGameState::ShowInfo(cGameObject* entry) {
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
    ResetLevel();
}

void cGameState::SettleResearch(const cBuildingManager& catalogue) {
    // Without a research table every entry would look retired.
    if (catalogue.researches.empty())
        return;
    for (auto entry = technologies.begin(); entry != technologies.end();) {
        if (catalogue.FindResearch(entry->first)) {
            ++entry;
            continue;
        }
        ZT_LOG(1, "Player \"%s\": the research \"%s\" is no longer sold; its entry (%s) is dropped",
               WideToUtf8(GetName()).c_str(), entry->first.c_str(), entry->second ? "learned" : "unbought");
        entry = technologies.erase(entry);
    }
    if (researchRunning && !catalogue.FindResearch(researchName)) {
        ZT_LOG(1, "Player \"%s\": the running research \"%s\" is no longer sold; it ends and the lab is free",
               WideToUtf8(GetName()).c_str(), researchName.c_str());
        researchRunning = false;
        researchName.clear();
        researchTime = 0;
    }
}

bool cGameState::IsResearched(const std::string& name) const {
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
    return nullptr;
}

// Any delta beyond twice the int range holds a counter at its bound all the same; bounding it first keeps the
// 64-bit sum from overflowing.
int64_t BoundedDelta(int64_t delta) {
    const int64_t bound = int64_t{1} << 33;
    return std::clamp(delta, -bound, bound);
}

bool IsCountOfPeople(eResource resource) {
    return resource == eResource::Workers || resource == eResource::BusyWorkers;
}

} // namespace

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
    const int64_t sum = int64_t{*field} + BoundedDelta(delta);
    *field = HoldToInt32(IsCountOfPeople(resource) ? std::max<int64_t>(0, sum) : sum);
}

bool cGameState::Pay(eResource resource, int32_t price) {
    if (!CanAfford(resource, price))
        return false;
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

void cGameState::ResetLevel() {
    levelTime = 0;
    money = 0;
    materials = 0;
    workers = 0;
    busyWorkers = 0;
    tasks.clear();
}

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
    return out.Ok();
}

bool cGameState::Read(cStream& stream) {
    loaded = true;
    cFieldReader fields(stream);
    cBinaryReader& in = fields.In();

    fields.Timer("level time", levelTime);
    fields.Timer("income timer", incomeTimer);
    fields.Field("panel counter", [&] { return in.I32(panelCounter); });
    fields.Count("wealth", wealth);
    fields.Field("locations", [&] {
        uint32_t count;
        if (!in.Count(count, kMinLocation))
            return false;
        std::map<std::string, sLocationResult> read;
        for (uint32_t i = 0; i < count; ++i) {
            std::string name;
            sLocationResult result;
            if (!in.String(name) || !in.I32(result.best) || !in.I32(result.value))
                return false;
            // A result code outside the medals.
            if (result.best < 0 || result.best > CompletedResult(eMedal::Gold)) {
                fields.Refuse(("the result of " + name).c_str());
                continue;
            }
            read[name] = result;
        }
        locations.swap(read);
        return true;
    });
    fields.Field("technologies", [&] {
        uint32_t count;
        if (!in.Count(count, kMinTechnology))
            return false;
        std::map<std::string, bool> read;
        for (uint32_t i = 0; i < count; ++i) {
            std::string name;
            bool on;
            if (!in.String(name) || !in.Bool(on))
                return false;
            read[name] = on;
        }
        technologies.swap(read);
        return true;
    });
    fields.Field("research running", [&] { return in.Bool(researchRunning); });
    fields.Field("research name", [&] { return in.String(researchName); });
    fields.Timer("research time", researchTime);
    fields.Field("gender", [&] { return in.Bool(gender); });
    fields.Field("logo", [&] { return in.I32(logo); });
    fields.Field("applied bonuses", [&] { return ReadVector(in, appliedBonuses); });
    fields.Field("tasks", [&] {
        uint32_t count;
        if (!in.Count(count, kMinTask))
            return false;
        std::map<std::string, sTask> read;
        for (uint32_t i = 0; i < count; ++i) {
            std::string name;
            sTask task;
            if (!in.String(name) || !in.String(task.text) || !in.Bool(task.done) || !in.I32(task.current) ||
                !in.I32(task.need) || !in.I32(task.kind) || !in.String(task.description))
                return false;
            read[name] = task;
        }
        tasks.swap(read);
        return true;
    });
    fields.Field("quest progress", [&] { return ReadStringMap(in, questProgress); });
    fields.Field("running quests", [&] { return ReadVector(in, runningQuests); });
    fields.Field("character quests", [&] {
        uint32_t count;
        if (!in.Count(count, 2 * kMinString))
            return false;
        std::map<std::string, std::vector<std::string>> read;
        for (uint32_t i = 0; i < count; ++i) {
            std::string name;
            std::vector<std::string> quests;
            if (!in.String(name) || !ReadVector(in, quests))
                return false;
            read[name].swap(quests);
        }
        characterQuests.swap(read);
        return true;
    });
    fields.Field("enabled characters", [&] { return ReadVector(in, enabledCharacters); });
    fields.Field("research points", [&] { return in.I32(researchPoints); });
    fields.Field("quest start-up values", [&] { return ReadStringMap(in, questStartValues); });
    if (fields.Failed() && fields.FieldsRead() == 0)
        NoteNothingRead();
    return !fields.Failed() && !fields.Refused();
}

bool WriteStringVector(cStream& stream, const std::vector<std::string>& strings) {
    cBinaryWriter out(stream);
    WriteVector(out, strings);
    return out.Ok();
}

bool ReadStringVector(cStream& stream, std::vector<std::string>& strings) {
    cBinaryReader in(stream);
    return ReadVector(in, strings);
}
