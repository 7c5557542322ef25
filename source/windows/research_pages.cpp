/*
 * Builds and fills the info pages that the lab shows beside its research buttons.
 * CreateResearchPage picks the class by the button's hint, and the constructor copies the matching
 * object out of the lab's scene. At each showing Place reads the catalogue again through Fill,
 * lets the kind write its own values, and then decides which time parts are visible. The derived
 * kinds differ only in their pattern object and in ReadType and WriteType.
 */
#include "source/windows/research_pages.h"

#include <cstdlib>

#include "game/building_manager.h"
#include "game/game_state.h"
#include "source/log.h"
#include "source/scene/game_object_manager.h"
#include "source/scene/scene_resource.h"
#include "source/string_utils.h"
#include "source/windows/game_panel.h"
#include "source/windows/window_objects.h"

namespace {

// A catalogue that does not exist yet looks the same as an unknown type: both give null, and the
// ReadType methods then use their defaults.
const cBuildingType* TypeNamed(const std::string& name) {
    const cBuildingManager* catalogue = cBuildingManager::Peek();
    return catalogue ? catalogue->FindType(name) : nullptr;
}

} // namespace

// ---- cResearchPage ----

cResearchPage::cResearchPage(const std::string& researchName, const std::string& infoName, cGameObject* parent)
    : cHintPopup(researchName + "_page", parent, false), researchName(researchName) {
    // Only the research is read here. A virtual call from a base constructor would not reach the
    // derived ReadType, so each derived constructor calls its own.
    ReadResearch();
    cResourceRef<cSceneResource> scene("research_lab");
    const sObjectDesc* info = scene ? scene->FindObject("research_lab/" + infoName) : nullptr;
    if (!info) {
        ZT_LOG(1, "Research page %s: no \"%s\" in the lab's scene; the page stays empty", researchName.c_str(),
               infoName.c_str());
        // Both failures leave content null. Part then finds nothing, so the page can still be
        // placed without writing to missing objects.
        OnCreate();
        return;
    }
    // The lab keeps its own copy hidden; this copy, of the object's own type, is what the page shows.
    content = cGameObjectManager::Instance()->factory.Create(info->typeIndex, infoName, this);
    if (!content) {
        ZT_LOG(1, "Research page %s: \"%s\" is of no known type; the page stays empty", researchName.c_str(),
               infoName.c_str());
        OnCreate();
        return;
    }
    content->CreateChildren(info);
    content->SetVisible(true);
    // Has to follow CreateChildren, as before that the copy has no children to take into account.
    ReadBounds();
}

cResearchPage::~cResearchPage() = default;

// An unknown research gets time 0 and price 0, and time 0 in turn keeps the time parts hidden.
void cResearchPage::ReadResearch() {
    const cBuildingManager* catalogue = cBuildingManager::Peek();
    const sResearchEntry* research = catalogue ? catalogue->FindResearch(researchName) : nullptr;
    time = research ? research->time : 0.0f;
    moneyTime = research ? research->moneyTime : 0;
}

cGameObject* cResearchPage::Part(const char* name) const {
    return content ? content->node->FindChild(name) : nullptr;
}

void cResearchPage::WriteText(cGameObject* object, const std::string& text) {
    if (object)
        object->properties.SetProperty("text", text);
}

// Reads before it writes, so values from a catalogue loaded after the page was made are picked up.
// The title and description are set as text keys, the description's being the name behind
// "research" and a backslash; the price is set as plain text.
void cResearchPage::Fill() {
    ReadResearch();
    ReadType();
    if (cGameObject* title = Part("name"))
        title->properties.SetProperty("text_id", researchName);
    if (cGameObject* desc = Part("desc"))
        desc->properties.SetProperty("text_id", "research\\" + researchName);
    WriteText(Part("cost"), IntToString(moneyTime));
    SetTimeText(Part("time"), time);
}

// For a research with time 30, an idle lab shows the time, its own run shows "research_process",
// and another's run shows "another_research". With time 0 a foreign run shows nothing, because an
// instant research can be bought meanwhile.
void cResearchPage::ShowRunning() {
    const cGameState* state = cGameState::GetCurrent();
    const bool running = state && state->researchRunning;
    ShowObject(Part("time"), time > 0.0f && !running);
    ShowObject(Part("text_time"), time > 0.0f && !running);
    const bool this_one = running && state->researchName == researchName;
    ShowObject(Part("research_process"), this_one);
    ShowObject(Part("another_research"), running && !this_one && time > 0.0f);
}

// WriteType must come after Fill, which refreshes the values it writes through ReadType.
void cResearchPage::Place(cGameObject* target) {
    cHintPopup::Place(target);
    Fill();
    WriteType();
    if (FollowsRunning()) {
        ShowRunning();
        return;
    }
    ShowObject(Part("time"), time > 0.0f);
    ShowObject(Part("text_time"), time > 0.0f);
    ShowObject(Part("research_process"), false);
    ShowObject(Part("another_research"), false);
}

// Calls cGameWindow's Hide directly, past cHintPopup, and drops the visibility in the same call
// instead of waiting for a disappearing phase.
void cResearchPage::Hide() {
    cGameWindow::Hide();
    SetVisible(false);
}

// ---- cHotelResearchPage ----

cHotelResearchPage::cHotelResearchPage(const std::string& researchName, cGameObject* parent)
    : cTimedResearchPage(researchName, "hotel_info", parent) {
    ReadType();
}

void cHotelResearchPage::ReadType() {
    // "inn#2" gives type "inn" and level 2, so "income_2" is read; at 50 with "max_people" 4 the
    // page shows 200 and 4. Without a mark, substr takes the whole name and the level is 0.
    const size_t mark = researchName.find('#');
    const std::string typeName = researchName.substr(0, mark);
    const int level = mark == std::string::npos ? 0 : std::atoi(researchName.c_str() + mark + 1);
    const cBuildingType* type = TypeNamed(typeName);
    const int64_t income = type ? type->GetInt("income_" + IntToString(level), 0) : 0;
    const int64_t guests = type ? type->GetInt("max_people", 0) : 0;
    // 64 bits: both come from a content file.
    incomeText = std::to_string(income * guests);
    touristsText = std::to_string(guests);
}

void cHotelResearchPage::WriteType() {
    WriteText(Part("income"), incomeText);
    WriteText(Part("tourists"), touristsText);
}

// ---- cIncomeResearchPage ----

cIncomeResearchPage::cIncomeResearchPage(const std::string& researchName, cGameObject* parent)
    : cTimedResearchPage(researchName, "income_info", parent) {
    ReadType();
}

void cIncomeResearchPage::ReadType() {
    // Only the part before the mark counts, so "shop#1" and "shop#2" show the same income. Without
    // a mark, find returns npos and the whole name is used.
    const cBuildingType* type = TypeNamed(researchName.substr(0, researchName.find('#')));
    incomeText = IntToString(type ? type->income : 0);
}

void cIncomeResearchPage::WriteType() {
    WriteText(Part("income"), incomeText);
}

// ---- cRatingResearchPage ----

cRatingResearchPage::cRatingResearchPage(const std::string& researchName, cGameObject* parent)
    : cTimedResearchPage(researchName, "raiting_info", parent) {
    ReadType();
}

void cRatingResearchPage::ReadType() {
    // Looks up the full research name, with no cut at a mark as in the other two kinds.
    const cBuildingType* type = TypeNamed(researchName);
    people = type ? type->GetInt("people", 1) : 1;
}

void cRatingResearchPage::WriteType() {
    WriteText(Part("bag"), IntToString(people));
}

// The hint must match exactly. For null the lab registers no hover entry, so the button works
// without a page.
cResearchPage* CreateResearchPage(const std::string& hint, const std::string& researchName, cGameObject* parent) {
    if (hint == "bonus")
        return new cResearchPage(researchName, "bonus_info", parent);
    if (hint == "hotel")
        return new cHotelResearchPage(researchName, parent);
    if (hint == "income")
        return new cIncomeResearchPage(researchName, parent);
    if (hint == "raiting")
        return new cRatingResearchPage(researchName, parent);
    return nullptr;
}
