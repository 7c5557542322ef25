#pragma once
// A page of the game panel's build buttons ("building_page"): each button is named after a building type;
// a click starts placing that building. The page shows, disables or locks its buttons by what the level
// offers and what the player has, and says whether it has anything to offer at all. The construction page
// ("construction_page") is a page without behaviour of its own.

#include <string>

#include "source/windows/panel_page.h"

class cBuildingPage : public cPanelPage {
public:
    cBuildingPage(const std::string& name, cGameObject* parent) : cPanelPage(name, parent) {}
    std::string GetTypeName() const override { return "building_page"; }

    // Once its buttons exist: the buttons named after a building type start placing it; no button shows
    // pressed.
    void OnCreate() override;
    // A negative step asks for a refresh now; any other is the plain update.
    void Update(float dt) override;
    // Every button not marked "ignore" shown and enabled (buildable), shown and disabled (offered, but the
    // materials or workers are short) or hidden with its "lock" (not offered here); the page has content
    // while one of them shows. A pressed button keeps its "push" while the page is disabled.
    void Refresh() override;

    // A build button was clicked: the selection is cleared and placing its building starts.
    void OnBuildButton(cGameObject* sender);
};

class cConstructionPage : public cPanelPage {
public:
    cConstructionPage(const std::string& name, cGameObject* parent) : cPanelPage(name, parent) {}
    std::string GetTypeName() const override { return "construction_page"; }
};
