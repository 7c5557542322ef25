#pragma once
// The earning buildings reach the building action page through the hooks of `cUpgradableBuilding::
// ActionPage()`; a running level links them to the game panel's action page, so that the upgrade, sell and
// remove buttons follow the selected building.

class cGamePanel;

// Fills the hooks so that they act on the current game panel's action page; the upgrade popup is the
// panel's. Nothing without a panel.
void LinkActionPage(cGamePanel* panel);
// Empties the hooks when they still lead to this panel's page.
void UnlinkActionPage(cGamePanel* panel);
