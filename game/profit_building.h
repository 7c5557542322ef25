#pragma once
// The buildings that earn money: while the player owns one and it works, its income joins the HUD's
// income of the frame, which the HUD pays out at the end of each income cycle. Its income grows with the
// catalogue's values of the cell types it stands on, each type counted once.

#include <cstdint>
#include <string>

#include "game/map_object.h"
#include "source/math_utils.h"

class cProfitBuilding : public cBuilding {
public:
    cProfitBuilding(const std::string& name, cGameObject* level);

    // The base, then the frame's income.
    void Update(float dt) override;
    // Shows the cell-type children again after a construction, then the base completion.
    void OnJobComplete() override;
    // Hides the cell-type children while under construction.
    void OnJobStarted() override;
    // Once per name: its child shows, and its cell value joins the bonus.
    void AddCellType(const std::string& cellType) override;

    // Income per cycle: the type's income plus its truncated share of the bonus.
    int32_t GetIncome() const override;
    // The figure the information windows show beside the current one.
    virtual int32_t GetFullIncome() const { return GetIncome(); }

    // Sum of the cell values of cellTypes; a value that is not finite counts as 0.
    float bonus = 0.0f;

protected:
    // No level is stopping, the player owns it and it works.
    bool EarnsNow() const;
    // The HUD's income of the frame grows by the income (held to the i32 range).
    void AddIncomeOfFrame();

private:
    void ShowCellTypeChildren(bool shown);
};
