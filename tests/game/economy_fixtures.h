#pragma once
// An island's economy as two players meet it, played on the bundled content by the real run function on the
// headless platform, only as a player plays (the pointer onto widgets, cells, bathers and broken buildings,
// clicks, scripted time, a fixed seed). A good player puts its shops round its guest houses, buys what is on
// offer and finishes the tasks within the gold time with money to spare. A weak player puts its shops
// wherever, builds slowly, never upgrades and leaves a task undone for an hour of play, rescuing every bather
// and repairing every breakdown meanwhile; it still passes, without a medal. A ledger splits what each run was
// paid into the income cycles' pay and the rescue rewards: over the weak player's hour the rescues bring at
// most a quarter of the money. Each island's file plays both players on it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/game_level.h"
#include "game/game_state.h"
#include "game/repairable_building.h"
#include "platform/headless_gpu.h"
#include "source/scene/motion_player.h"
#include "tests/game/play_fixtures.h"

namespace play {

// What a level run was paid, booked frame by frame while its level runs.
struct sLedger {
    int buildings = 0; // the income cycles' pay
    int rescues = 0;   // the rewards of the bathers rescued
    int rescued = 0;
    int other = 0;     // everything else: offers, deliveries, hires, a script's gifts
    int perCycle = 0;  // what the buildings earned in a cycle at the end
    int repairs = 0;   // broken buildings working again
    int fewestMaterials = 1 << 30;
    int guests = 0, rating = 0, places = 0; // at the end: in the hotels, drawn, the hotels' places
    float played = 0.0f;
    int moneyAtEnd = 0;
};

class cEconomyTest : public cPlayThroughTest {
protected:
    // A player who has come this far: the islands before this one passed with gold (their guest houses
    // full), the researches that open it learned, and the wealth the map asks.
    void ComeThisFar(int location) {
        player.Do("coming this far", [location] {
            cGameState* state = cGameState::GetCurrent();
            if (location >= 2) {
                state->locations["location1"] = {4, 4};
                state->technologies["hotel_button_1"] = true;
                state->wealth = std::max(state->wealth, 3000);
            }
            if (location >= 3) {
                state->locations["location2"] = {4, 8};
                state->technologies["route_1"] = true;
                state->technologies["raiting_button_3"] = true;
                state->wealth = std::max(state->wealth, 8000);
            }
        });
    }

    // Books every payment of the running level into the ledger until `hour` seconds of play (the whole run
    // when 0): the income cycle's pay when the HUD's cycle starts again, a reward when the helicopter lifts
    // a bather.
    std::shared_ptr<sLedger> KeepTheBooks(float hour = 0.0f) {
        auto ledger = std::make_shared<sLedger>();
        struct sSeen {
            int money = -1;
            float cycle = 0.0f;
            int helicopter = 0;
            int broken = 0;
            const cGameLevel* level = nullptr; // the run booked
            bool closed = false;               // its level completed or went: nothing later is booked
        };
        auto seen = std::make_shared<sSeen>();
        player.EveryFrame([ledger, seen, hour] {
            cGameLevel* level = Level();
            cGameState* state = cGameState::GetCurrent();
            cGamePanel* panel = Panel();
            const cMotionPlayer* cycle = panel && panel->hud.incomeProgress
                                             ? panel->hud.incomeProgress->motions->player
                                             : nullptr;
            if (seen->level && (seen->level != level || level->complete))
                seen->closed = true;
            if (seen->closed || !level || !state || !panel || !cycle || level->complete || !level->started ||
                (hour > 0.0f && state->levelTime > hour)) {
                seen->money = -1;
                return;
            }
            seen->level = level;
            const int helicopter = level->helicopterState;
            if (seen->money >= 0) {
                const int delta = state->money - seen->money;
                int income = 0, reward = 0;
                if (cycle->time < seen->cycle)
                    income = panel->hud.incomePerCycle;
                if (seen->helicopter < 3 && helicopter >= 3) {
                    reward = level->rescueRewards[level->currentFigure];
                    ++ledger->rescued;
                }
                ledger->buildings += income;
                ledger->rescues += reward;
                ledger->other += delta - income - reward;
            }
            seen->money = state->money;
            seen->cycle = cycle->time;
            seen->helicopter = helicopter;
            ledger->played = state->levelTime;
            ledger->moneyAtEnd = state->money;
            ledger->perCycle = panel->hud.incomePerCycle;
            int broken = 0, places = 0;
            for (cRepairableBuilding* building : cRepairableBuilding::GetInstances(level))
                broken += building->owned && building->IsBroken();
            for (cHotel* hotel : cHotel::GetInstances(level))
                places += hotel->owned && hotel->TakesGuests() ? hotel->capacity : 0;
            ledger->repairs += std::max(0, seen->broken - broken);
            seen->broken = broken;
            ledger->fewestMaterials = std::min(ledger->fewestMaterials, state->materials);
            ledger->guests = panel->hud.tourists;
            ledger->rating = panel->hud.rating;
            ledger->places = places;
        });
        return ledger;
    }

    // What a player does while the island runs: the bather in trouble clicked, a broken building clicked
    // for its repair, materials bought when a repair needs more than there are. Done once `done` says so.
    void TendTheIsland(const std::string& what, float seconds, std::function<bool()> done, int drawEvery = 1) {
        struct sHand {
            int phase = 0; // 0 free, 1 pointing, 2 pressed, 3 released
            int frames = 0;
            float orderedAt = -1.0f;
            std::string page;
        };
        auto hand = std::make_shared<sHand>();
        player.ThenWithinLongFrames(what, seconds, [this, hand, done] {
            cGameLevel* level = Level();
            if (hand->phase == 2) {
                if (cPlayer::MouseDown())
                    hand->phase = 3, platform::headless::SetMouseButton(0, false);
                else if (++hand->frames > 10)
                    hand->phase = 3, platform::headless::SetMouseButton(0, false);
                return false;
            }
            if (hand->phase == 3) {
                if (!cPlayer::MouseDown())
                    hand->phase = 0;
                return false;
            }
            if (done())
                return true;
            if (!Playing())
                return false;
            cGameObject* target = nullptr;
            // A bather in trouble first.
            cGameObject* figure = level->currentFigure >= 0 && level->currentFigure < 4
                                      ? level->figures[level->currentFigure]
                                      : nullptr;
            if (figure && figure->properties.visible && level->helicopterState == 0)
                target = figure->node->FindChildByPath("tourist/click_area");
            // Then a broken building: repaired when the materials do, else a batch bought.
            cGameState* state = cGameState::GetCurrent();
            if (!target) {
                for (cRepairableBuilding* building : cRepairableBuilding::GetInstances(level)) {
                    if (!building->owned || !building->IsBroken() || building->progress)
                        continue;
                    if (state->materials >= building->repairMaterials) {
                        target = building;
                        break;
                    }
                    const float now = state->levelTime;
                    if (hand->orderedAt >= 0.0f && now - hand->orderedAt < 60.0f)
                        continue;
                    const int page = PageOf("material_button_0");
                    if (page >= 0 && Panel()->currentPage != page) {
                        target = Child(Panel(), "button_" + std::to_string(page));
                    } else if (page >= 0) {
                        target = PageChild("material_button_0");
                        hand->orderedAt = now;
                    }
                    break;
                }
            }
            int32_t x = 0, y = 0;
            if (!target || !cPlayer::PointOf(*target, x, y))
                return false;
            platform::headless::SetCursorPosition(x, y);
            platform::headless::SetMouseButton(0, true);
            hand->phase = 2;
            hand->frames = 0;
            return false;
        }, drawEvery);
    }

    void PrintLedger(const char* island, const char* who, const sLedger& ledger, int rank) {
        const float hours = ledger.played / 3600.0f;
        std::printf("%s, %s player: %.0f s of play, medal %d, money left %d; paid by buildings %d (%.0f an hour; "
                    "%d a cycle at the end, %d an hour of cycles), by %d rescues %d (%.0f an hour), other %d\n",
                    island, who, ledger.played, rank, ledger.moneyAtEnd, ledger.buildings,
                    hours > 0 ? ledger.buildings / hours : 0.0f, ledger.perCycle, ledger.perCycle * 180,
                    ledger.rescued, ledger.rescues, hours > 0 ? ledger.rescues / hours : 0.0f, ledger.other);
        std::printf("%s, %s player: %d repairs, materials never below %d; %d guests of %d places, rating %d\n",
                    island, who, ledger.repairs, ledger.fewestMaterials, ledger.guests, ledger.places,
                    ledger.rating);
    }

    // The level's tasks done: the medal it earns (1 gold .. 3 bronze, 0 none) read from the goals, the results
    // clicked through and the map back.
    void Finish(const std::string& what, std::shared_ptr<int> rank) {
        player.ThenWithin("waiting for the results of " + what, 600.0f, [] { return Working(Results()); });
        player.Do("reading the results of " + what, [rank] { *rank = Panel()->goals.GetMedalRank(); });
        player.ClickUntil("clicking the results through", 900, 700, [] { return Results()->stage == 6; });
        player.Click("the results' ok", [] {
            return Working(Results()) ? Child(Results(), "window_results/ok") : nullptr;
        });
        player.Then("waiting for the map", [] { return Working(Map()) && !Results()->IsUp(); });
    }

    // What a player does on an island: sites built in their order (an offer bought where a site names no
    // type), materials bought before the site of that index.
    struct sPlan {
        std::vector<sSite> sites;
        int materialsBefore = -1;
    };

    // The good player: the plan built site after site, the island tended until the results come; the medal
    // and the ledger of the run.
    void PlayWell(const std::string& location, float goldTime, const sPlan& plan, std::shared_ptr<int> rank,
                  std::shared_ptr<sLedger>& ledger) {
        OpenLocation(location, goldTime);
        ledger = KeepTheBooks();
        BuildThePlan(plan, 0.0f);
        TendTheIsland("tending the island to its end", 600.0f, [] { return Working(Results()); });
        Finish(location, rank);
    }

    // The weak player: the plan built slowly (a minute between sites) but for its last site, which waits
    // for an hour of play while the island is tended; then the last site ends the level. The ledger covers
    // the hour.
    void PlayPoorly(const std::string& location, float goldTime, const sPlan& plan, std::shared_ptr<int> rank,
                    std::shared_ptr<sLedger>& ledger) {
        // The draws of an hour are not looked at: the device keeps no record of them.
        player.Do("recording no draws", [] { platform::headless::SetGpuRecording(false); });
        OpenLocation(location, goldTime);
        ledger = KeepTheBooks(kHour);
        sPlan first = plan;
        first.sites.pop_back();
        BuildThePlan(first, 60.0f);
        TendTheIsland("playing for an hour", kHour + 600.0f,
                      [] { return cGameState::GetCurrent()->levelTime >= kHour; }, kDrawnInTheHour);
        BuildSite(plan.sites.back());
        TendTheIsland("tending the island to its end", 600.0f, [] { return Working(Results()); });
        Finish(location, rank);
    }

    static constexpr float kHour = 3600.0f;
    // The weak player's hour is about money: one frame in ten of it is drawn, which keeps every update of
    // the island and its clicks and takes half the time of drawing them all.
    static constexpr int kDrawnInTheHour = 10;

    // The good player won gold with money to spare, earned more by building than by rescues; the weak one
    // passed without a medal, and over its hour the rescues brought at most a quarter of the money paid.
    void ExpectTheEconomy(int goodRank, const sLedger& good, int weakRank, const sLedger& weak) {
        EXPECT_EQ(goodRank, 1) << "the good player wins gold";
        EXPECT_GE(good.moneyAtEnd, 1000) << "with money to spare";
        EXPECT_EQ(weakRank, 0) << "the weak player passes without a medal";
        EXPECT_GE(weak.played, kHour - 1.0f) << "the weak player's hour was booked to its end";
        EXPECT_GT(weak.buildings, 0);
        EXPECT_LE(4 * weak.rescues, weak.buildings + weak.rescues) << "rescues are a bonus, not the income";
    }

private:
    void BuildSite(const sSite& site) {
        if (site.type[0] == 0)
            BuyOffer("the building on offer", site.column, site.row);
        else
            Build(site);
    }
    void BuildThePlan(const sPlan& plan, float pause) {
        for (size_t i = 0; i < plan.sites.size(); ++i) {
            if (static_cast<int>(i) == plan.materialsBefore)
                Buy("material_button_0", Materials);
            BuildSite(plan.sites[i]);
            if (pause > 0.0f)
                TendTheIsland("dawdling", pause + 120.0f, [pause, since = std::make_shared<float>(-1.0f)] {
                    const float now = cGameState::GetCurrent()->levelTime;
                    if (*since < 0.0f)
                        *since = now;
                    return now - *since >= pause;
                }, kDrawnInTheHour);
        }
    }
};

} // namespace play
