#pragma once
// The player's progress: the game's profile record, one per player, kept in the player's profile
// file. While a profile is current its record is the current game state, whose fields the panels,
// the level map, the level and the level scripts read. The player's resources (money, wealth, materials,
// workers, research points) change only through Add and Pay below, and whether a price can be paid is
// asked of CanAfford: a screen shows what it answers, and the payment asks it again.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "source/profile.h"

class cBuildingManager;

// One goal of the running level.
struct sTask {
    std::string text;
    bool done = false;
    int current = 0;
    int need = 0;
    int kind = 0;
    std::string description;
};

// A level's medal. It is stored in two codes that must keep their values: the goals' rank (1 gold,
// 2 silver, 3 bronze, 0 none, scripts and the log read it) and the result a profile keeps for a location,
// which also indexes the level's rewards (0 not passed, 1 passed without a medal, 2 bronze, 3 silver, 4
// gold). Code works with the enum and converts at those two edges only.
enum class eMedal { None, Bronze, Silver, Gold };

int32_t MedalRank(eMedal medal);
eMedal MedalFromRank(int32_t rank);
// The result of a level completed with the medal: never 0, a completed level is passed.
int32_t CompletedResult(eMedal medal);

// The player's resources. Workers are the hired total; busy workers are those of them on a job.
enum class eResource { Money, Wealth, Materials, Workers, BusyWorkers, ResearchPoints };

// What a research's fast price ("money_fast") is paid with, wherever it is asked: a route is sold on the map
// for the wealth the map shows, so finishing it at once in the lab costs that wealth too; any other research
// is finished with research points.
eResource FastPriceResource(const std::string& researchName);

// The best result of one location and the value recorded with it.
struct sLocationResult {
    int best = 0; // the stored result code, see eMedal
    int value = 0;
};

// What the player's research points can be: medals pay at most a dozen a level and the debug key 100 a press,
// so a million is more than any player earns; below zero only what builds before the 16th of December took
// unchecked from them for the sea routes (12,000, 20,000 and 6,000). Anything else in a file is damage.
const int32_t kMostResearchPoints = 1000000;
const int32_t kFewestResearchPoints = -38000;

// The parts of the progress as the player knows them, for telling what a damaged file kept and what not.
enum class eProgressPart { Wealth, Islands, Researches, Picture, Goals, Story };
const int kProgressParts = 6;

// The names this build's content has, which a player's file is read against: a location, research, quest,
// character or task it names that is not here is damage. A kind left empty is not checked (the content is not
// loaded, or has none).
struct sContentNames {
    std::set<std::string> locations;
    // Sold by this lab, or by an earlier build's (those are dropped later without a word, SettleResearch).
    std::set<std::string> researches;
    std::set<std::string> quests;
    std::set<std::string> characters;
    std::set<std::string> tasks;
};

class cGameState : public cProfile {
public:
    cGameState();
    ~cGameState() override;

    // Reads the file, then this record becomes the current game state.
    void OnSelect() override;
    // One entry of the profile list: reads the record when it was not read yet, then shows the entry's
    // child "logo" with this player's picture number.
    void ShowInfo(cGameObject* entry) override;
    bool Write(cStream& stream) override;
    // Reads the fields in file order; the first one cut off or invalid ends the reading, and it and
    // every later field keep their values. A value the game never reaches (a non-finite timer, research
    // points out of their range, a bool byte other than 0 or 1) is refused on its own and the field keeps its
    // value; an entry naming what the content does not have is dropped (when the content's names are known).
    bool Read(cStream& stream) override;

    // The names read against from now on; null forgets them. The game gives them once its content is loaded.
    static void SetContentNames(std::shared_ptr<const sContentNames> names);
    // The record read before the content's names were known, read against them now: true when an entry was
    // dropped, and then the record counts as read in part.
    bool CheckContentNames();
    // Whether the part could not be read whole from the file last read.
    bool IsPartLost(eProgressPart part) const { return (m_lostParts & (1u << static_cast<int>(part))) != 0; }

    // The state of a new game. Keeps the name, gender, logo, enabled characters, applied bonuses,
    // the people counts and the location total.
    void ResetAll();
    // The state at the start of a level: keeps wealth, research and locations.
    void ResetLevel();
    // A research counts as learned when the technology map has no entry for it or a true one.
    bool IsResearched(const std::string& name) const;
    // A profile saved by an earlier build can hold researches the lab no longer sells (their buildings
    // left the research table and need none now): such entries are dropped, so that nothing waits for
    // them, and such a running research ends, so that the lab's one slot is free. Its building is open
    // to every player now: the player has what was paid for. Logged; an empty table settles nothing.
    void SettleResearch(const cBuildingManager& catalogue);
    // What the player holds of the resource.
    int32_t Held(eResource resource) const;
    // Whether the player holds the price; a price of 0 or less is always met.
    bool CanAfford(eResource resource, int32_t price) const;
    // The one writer of each resource: the sum is held to the int range, so no gain, price or script gift
    // wraps a counter, and a count of people (workers, busy workers) never goes below 0. A gain, a refund, a
    // gift, or a price that the rules take whether or not it is covered, goes through here.
    void Add(eResource resource, int64_t delta);
    // Takes the price when CanAfford says it is there; false, changing nothing, when not. In a level the
    // HUD's PayResource and ChangeResource also show the change.
    bool Pay(eResource resource, int32_t price);

    // The current profile's record, null when no profile is current.
    static cGameState* GetCurrent();

    bool loaded = false; // the record was read from its file
    std::map<std::string, sTask> tasks;
    std::map<std::string, std::string> questProgress;
    std::map<std::string, std::string> questStartValues;
    std::map<std::string, std::vector<std::string>> characterQuests;
    std::vector<std::string> enabledCharacters;
    std::vector<std::string> runningQuests;
    std::vector<std::string> appliedBonuses;
    int maxPeople = 0;     // not saved
    int initialPeople = 0; // not saved
    int researchPoints = 0;
    float levelTime = 0;   // seconds
    float incomeTimer = 0; // seconds since the last income payment
    int wealth = 0;
    int locationTotal = 0; // not saved
    int income = 0;        // not saved
    // Not saved: the level map has summed the income for this player; until then it is not known.
    bool incomeReckoned = false;
    int people = 0;        // not saved: the level map's sum over the passed locations
    int panelCounter = 0;
    bool gender = true; // true = male
    int logo = 0;
    std::string lastLevel; // not saved
    std::map<std::string, sLocationResult> locations;
    std::map<std::string, bool> technologies;
    bool researchRunning = false;
    std::string researchName;
    float researchTime = 0; // seconds
    int money = 0;          // not saved, nor the three below
    int materials = 0;
    int workers = 0;
    int busyWorkers = 0;

private:
    // Drops every entry that names what the content does not have, logged; the parts it touched are lost.
    bool DropUnknownNames(const sContentNames& names);
    void LosePart(eProgressPart part) { m_lostParts |= 1u << static_cast<int>(part); }

    uint32_t m_lostParts = 0;
};

// Whether the current player can pay the price: what every screen that shows a price or enables a purchase
// asks, and what every payment asks again. Without a current player nothing is held: only a price of 0 or
// less is met.
bool CanAfford(eResource resource, int32_t price);

// The profile factory the profile manager is given.
cProfile* CreateGameState();

// A 32-bit count and the strings. Reading refuses a count that cannot fit in the bytes left and
// leaves the vector unchanged on failure; on success it is resized to the count.
bool WriteStringVector(cStream& stream, const std::vector<std::string>& strings);
bool ReadStringVector(cStream& stream, std::vector<std::string>& strings);
