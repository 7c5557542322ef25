#pragma once
// The research lab's info pages: beside a research button, what the research costs and takes and, by its
// kind, what it brings (a hotel's income and guests, an income building's income, a rating building's
// guests), and whether it or another research is running. A page is a copy of one of the lab scene's
// "*_info" objects.

#include <cstdint>
#include <string>

#include "source/windows/hint_popup.h"

// The bonus page, and the base of the others.
class cResearchPage : public cHintPopup {
public:
    // The copy of "research_lab/<infoName>" of the scene "research_lab", for the research of that name;
    // its time and price are read now. Without that object the page stays empty (logged).
    cResearchPage(const std::string& researchName, const std::string& infoName, cGameObject* parent);
    ~cResearchPage() override;

    // Shows the page with the research's name, description, price and time. A bonus research shows its
    // time whatever runs.
    void Place(cGameObject* target) override;
    // The page goes at once.
    void Hide() override;

    std::string researchName;
    float time = 0.0f;
    int32_t moneyTime = 0;

protected:
    // The research's time and price, and what the kind shows of its building type. Read when the page is
    // made and again at each showing: the lab is made before the catalogue may have been read.
    void ReadResearch();
    virtual void ReadType() {}
    // What the kind writes of its type at each showing.
    virtual void WriteType() {}
    // The timed kinds show whether this research or another one runs; a bonus shows its time whatever runs.
    virtual bool FollowsRunning() const { return false; }
    // The page's texts and the time, shared by every kind.
    void Fill();
    // Timed kinds: the time only while nothing runs; "research_process" for this research running,
    // "another_research" while another timed one runs.
    void ShowRunning();
    // The child of the page's copy, or null.
    cGameObject* Part(const char* name) const;
    static void WriteText(cGameObject* object, const std::string& text);

    cGameObject* content = nullptr;
};

// The kinds that show whether this research or another one runs.
class cTimedResearchPage : public cResearchPage {
public:
    using cResearchPage::cResearchPage;

protected:
    bool FollowsRunning() const override { return true; }
};

class cHotelResearchPage : public cTimedResearchPage {
public:
    // "type#level": the type's "income_" of that level (level 0 without "#") times its "max_people", and
    // its "max_people"; 0 for what is missing.
    cHotelResearchPage(const std::string& researchName, cGameObject* parent);

    std::string incomeText;
    std::string touristsText;

protected:
    void ReadType() override;
    void WriteType() override;
};

class cIncomeResearchPage : public cTimedResearchPage {
public:
    // The income of the type named before any "#".
    cIncomeResearchPage(const std::string& researchName, cGameObject* parent);

    std::string incomeText;

protected:
    void ReadType() override;
    void WriteType() override;
};

class cRatingResearchPage : public cTimedResearchPage {
public:
    // The "people" of the type named like the research, 1 when missing.
    cRatingResearchPage(const std::string& researchName, cGameObject* parent);

    int32_t people = 1;

protected:
    void ReadType() override;
    void WriteType() override;
};

// The page for a research button's "hint" ("bonus", "hotel", "income", "raiting"); null for any other.
cResearchPage* CreateResearchPage(const std::string& hint, const std::string& researchName, cGameObject* parent);
