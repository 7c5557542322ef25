#pragma once
// The info popups of the build buttons: a building type's name with its material and worker needs, the
// needs coloured by what the player has, and a detail block on the build page with the type's own figures
// (a hotel's full income and places, an income building's income, a rating building's people, a support
// building's description). The block belongs to the popup shown last, so moving from one button to the
// next never blanks what the next popup has just filled.

#include <cstdint>
#include <string>

#include "source/windows/hint_popup.h"

struct cBuildingType;

class cInfoPanelBase : public cHintPopup {
public:
    // Named like the type, built from the scene under the parent. A type the catalogue does not know has
    // nothing to show: the popup logs it once and never shows.
    cInfoPanelBase(const std::string& typeName, const std::string& sceneName, cGameObject* parent);
    ~cInfoPanelBase() override;

    // Beside the target, with the notes of what is missing; nothing without a type record.
    void Place(cGameObject* target) override;

    const cBuildingType* type = nullptr;
    int32_t workersNeed = 0;
    int32_t materialsNeed = 0;
    cGameObject* noWorker = nullptr;
    cGameObject* noMaterial = nullptr;
    cGameObject* materialsText = nullptr;
    cGameObject* workersText = nullptr;
};

// A popup of the build pages with its detail block on the page (the anchor object itself): the block is
// hidden once at construction, filled and shown by Place, and hidden by Hide only while this popup is the
// one its class shows.
class cDetailInfoPanel : public cInfoPanelBase {
public:
    cDetailInfoPanel(const std::string& typeName, cGameObject* detail, cGameObject* parent,
                     cDetailInfoPanel** shownOfClass);
    ~cDetailInfoPanel() override;

    void Place(cGameObject* target) override;
    void Hide() override;

    cGameObject* detail;

protected:
    // Writes the block's figures; the block is shown afterwards.
    virtual void FillDetail() = 0;
    // The block's child text of that name: "text" or "text_id" set; a missing child is skipped.
    void SetDetailText(const char* child, const char* property, const std::string& value);

private:
    cDetailInfoPanel** m_shown;
};

class cHotelInfoPanel : public cDetailInfoPanel {
public:
    // Detail block "build_info": "name", "income" (max_people x income_0), "tourist" (max_people).
    cHotelInfoPanel(const std::string& typeName, cGameObject* detail, cGameObject* parent);
    static cDetailInfoPanel* s_shown;
    // A full hotel's income: max_people x income_0, 64-bit, held to the i32 range; 0 without a type.
    int32_t FullIncome() const;
    int32_t Places() const;

protected:
    void FillDetail() override;
};

class cIncomeInfoPanel : public cDetailInfoPanel {
public:
    // Detail block "income_info": "name", "income" (the type's income).
    cIncomeInfoPanel(const std::string& typeName, cGameObject* detail, cGameObject* parent);
    static cDetailInfoPanel* s_shown;

protected:
    void FillDetail() override;
};

class cRatingInfoPanel : public cDetailInfoPanel {
public:
    // Detail block "rating_info": "name", "bag" (the type's "people", 1 when it has none).
    cRatingInfoPanel(const std::string& typeName, cGameObject* detail, cGameObject* parent);
    static cDetailInfoPanel* s_shown;
    int32_t people = 1;

protected:
    void FillDetail() override;
};

// Support buildings.
class cInfoPanel : public cDetailInfoPanel {
public:
    // Detail block "support_info": "name01" (the type name's text), "desc" (the text "<type>_desc").
    cInfoPanel(const std::string& typeName, cGameObject* detail, cGameObject* parent);
    static cDetailInfoPanel* s_shown;

protected:
    void FillDetail() override;
};
