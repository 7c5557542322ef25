#pragma once
// The objects that stand on a level's cell grid: `cMapObject` knows its building type and keeps its
// footprint as a rectangle of cells; `cBuilding` is the base of every building. What the grid and the
// catalogue need of them is here; the buildings' jobs, offers, hints and clicks build on it.

#include <cstdint>
#include <string>
#include <vector>

#include "source/dsound/sound_resource.h"
#include "source/scene/geometry_object.h"
#include "source/scene/scene_resource.h"

struct cBuildingType;

// Columns x0..x1-1 and rows y0..y1-1.
struct sCellRect {
    int32_t x0 = 0;
    int32_t y0 = 0;
    int32_t x1 = 0;
    int32_t y1 = 0;

    int32_t Width() const { return x1 - x0; }
    int32_t Height() const { return y1 - y0; }
    bool Covers(int32_t column, int32_t row) const {
        return x0 <= column && column < x1 && y0 <= row && row < y1;
    }
    bool operator==(const sCellRect& other) const {
        return x0 == other.x0 && y0 == other.y0 && x1 == other.x1 && y1 == other.y1;
    }
};

// The rectangles a route starts from, borrowed for one call: a whole list or a single rectangle, never copied
// (a level's work places are every tourist's sources).
class cCellRectSpan {
public:
    cCellRectSpan(const std::vector<sCellRect>& list) : m_first(list.data()), m_count(list.size()) {}
    cCellRectSpan(const sCellRect& one) : m_first(&one), m_count(1) {}
    const sCellRect* begin() const { return m_first; }
    const sCellRect* end() const { return m_first + m_count; }
    size_t size() const { return m_count; }

private:
    const sCellRect* m_first;
    size_t m_count;
};

class cMapObject : public cGeometryObject {
public:
    // The type is the catalogue's record of the name, or none.
    cMapObject(const std::string& name, cGameObject* parent);

    // Once the scene description's children exist: the footprint fits the box to whole cells.
    void OnCreate() override;
    // The footprint becomes (0, 0, nx, ny): the type's size, or without a type the box's size in whole cells
    // of the process-wide cell box; the box is widened to those cells around the object's origin. A box or
    // a cell box without width or height keeps the footprint as it is.
    void FitToCells();
    // The ground box in the world, shrunk by 2.0 on each side, overlaps one of the area's children (whose
    // boxes are shrunk the same way); touching counts, heights do not.
    bool OverlapsArea(cGameObject* area);
    // While a job shows, the object's animations and motions (its bar's among them) hold while the panel is
    // busy; once the bar's run has ended and its time has passed, the bar goes and the job is complete.
    void Update(float dt) override;

    // The bar of a job: "progress" made from the bars scene over the anchor "pb", its clip "build" lasting
    // the job's time. An earlier one is deleted at once.
    void ShowBuildProgress(cSceneResource* bars, float time);
    void StartBuildProgress();
    virtual void HideBuildProgress();
    // Clips held for a busy panel go on.
    void Resume();
    // The job's progress run has ended.
    virtual void OnJobComplete() {}

    // What every frame reads comes first, beside the first fields of the kinds of building, so that a frame
    // of a big level finds them on one or two lines of each building: the type (its income), the job's bar,
    // the ground box (the hotels' tests against a range).
    const cBuildingType* type = nullptr;
    cGameObject* progress = nullptr;
    // The local box fitted to whole cells.
    cBoundingBox groundBox;
    sCellRect footprint;
    bool paused = false;
    bool progressRunning = false;
    // Game seconds the running job still lasts; the bar's clips end together with it.
    float progressLeft = 0.0f;
};

class cGameLevel;
class cHintPopup;
class cHoverHint;
class cPopupWindow;

// Shows a building's range object lying just over the island (depth -100), where the ground does not hide
// it; a null range is left alone.
void ShowRangeObject(cGameObject* range);

class cBuilding : public cMapObject {
public:
    enum eState : int32_t { kBuilding = 0, kWorking = 1, kSelling = 3, kDemolishing = 4 };

    cBuilding(const std::string& name, cGameObject* level);
    ~cBuilding() override;

    // The selected building, null when none; cleared when it dies.
    static cBuilding* GetSelected();
    void Select();
    static void ClearSelection();
    // --- Teardown: the selection of a building of a level going away is dropped without switching the
    // panel's page back, which would redraw texts whose fonts may already be gone at exit. ---
    static void DropSelectionOf(const cGameObject* level);

    void OnCreate() override;
    void Update(float dt) override;
    // The hover test of the frame: the pick ray meets the building, no message box shows and it is not
    // being demolished.
    void PreInput() override;
    // A click on a working building without a job selects it; on a building with a cancellable job too.
    // Never takes the input.
    bool HandleInput() override;

    // Standard children found, footprint fitted, owned by the player.
    virtual void BindChildren();
    virtual void OnJobStarted() {}
    virtual void OnDeselected() {}
    virtual void OnSelected() {}
    virtual void ShowOwnedActions() {}
    // The action page follows the selected owned building without a job: every frame, unless the kind
    // paces its own refreshes.
    virtual void RefreshActions() {}
    virtual bool RefreshesEachFrame() const { return true; }
    // The player takes the offer: only while it is live and the money covers the price.
    virtual bool Buy();
    virtual void StartSelling();
    virtual int32_t GetButtonIndex() const { return -1; }
    virtual int32_t GetMaterials() const;
    virtual int32_t GetCost() const;
    virtual bool IsBroken() const { return false; }
    // Not owned and not on offer now: a sale event may offer it.
    virtual bool IsAvailable() const;
    virtual bool CanDemolish() const { return true; }
    virtual void SetPlayerOwn(bool own);
    // The range shown around an owned building while the player places something; nothing for a building
    // without one.
    virtual void ShowRange() {}
    virtual void HideRange() {}
    virtual void OnDemolished() {}
    // An outside owner offers the building for the duration, at a price drawn between the costs.
    virtual void PutForSale(float duration);
    // The grid hands it the cell type of each cell it is placed over.
    virtual void AddCellType(const std::string& cellType) { cellTypes.push_back(cellType); }
    virtual bool MatchesCondition(const std::string& /*condition*/, int32_t /*value*/) { return true; }

    // Support buildings: a repair guard keeps the buildings in its range from breaking down for the seconds
    // from now on; only the repairable kinds keep it.
    virtual void ProtectFromBreakdown(float /*seconds*/) {}
    // --- Breakdowns and stock checks of the level events: the earning kinds answer these. ---
    // Whether the building is of a kind that breaks down and is repaired (the breakdown event walks those).
    virtual bool IsRepairable() const { return false; }
    // Not protected now: a breakdown may hit it.
    virtual bool CanBreak() const { return false; }
    virtual void Break() {}
    virtual bool IsHotel() const { return false; }
    // The income per cycle it earns now.
    virtual int32_t GetIncome() const { return 0; }

    // Jobs: the bar of the scene, the workers to wait for, the time.
    void StartJob(cSceneResource* bars, int32_t workers, float time);
    // One frame of a waiting job; true once its workers are there and its bar runs.
    bool BuildStep();
    void OnJobComplete() override;
    // A placed building that the player paid for starts its construction.
    virtual void PrepareBuild();
    void StartDemolish();
    void CancelJob();
    // A button's handler that finds the building again by its handle when the click comes and then acts
    // on it: a button left bound to a building deleted since (or going) does nothing.
    using tAction = void (*)(cBuilding* building, cGameObject* sender);
    static tObjectHandler ActionFor(cBuilding* building, tAction act);
    // The demolish question for the building; the answer finds it again by handle.
    static void AskDemolish(cBuilding* building);
    // Answers the demolish question: the building of the handle, if it is still there and not being
    // demolished, starts its demolition.
    static void AnswerDemolish(int32_t handle);
    // Shows or hides the child "income", its clips held at their start.
    static void ShowIncomeSign(cBuilding* building, bool show);
    void SetClickSound(std::string& name);
    // The building's information window shows on hover: in front of the building, above it, kept above the
    // panel's line, an entry of the building's own hints (one per building, however often attached).
    static void AttachInfoPopup(cBuilding* building, cHintPopup* popup);

    cGameLevel* Level() const;
    // Selling and removing are offered while the level does not allow demolishing, as the game has it.
    bool SellAndRemoveOffered() const;
    // The action page of an owned building without upgrades (rating and support buildings), while it is
    // the page's current one: no "upgrade", "sell" and "remove" as offered, and the page shown.
    void ShowSellAndRemove();

    // The flags every frame reads (its update, the input walk's hover test) first: they share a line with
    // the map object's last fields.
    // Owned by the player (else by an outside owner, who may offer it for sale).
    bool owned = true;
    bool demolished = false;
    bool hovered = false;
    // The glow is shown, as the input steps last left it: a frame without a hover leaves the glow, which lies
    // far off in memory in a big level, alone.
    bool glowShown = false;
    // The sign is shown (an offer runs), as ShowOfferSign last left it: each frame's update asks here, not the
    // sign.
    bool offerSignShown = false;
    // What the update last told the hints (on while nothing is placed; 2 before the first): they are told
    // again only when that changes, as nothing else switches them and asking them is one more far read.
    uint8_t hintsOn = 2;
    bool offerExpired = false;
    int32_t state = kWorking;
    float offerTime = 0.0f;
    int32_t offerPrice = 0;
    int32_t minCost = 1000;
    int32_t maxCost = 10000;
    int32_t workersNeeded = -1;
    int32_t workersArrived = -1;
    std::string jobSound;
    std::string pendingCommand;
    // The building's hover hints ("hints", 1.0 s): its information window and the offer price over the
    // sign's "buy"; on only while nothing is being placed, the building's own entry off while a job runs.
    cHoverHint* hints = nullptr;
    // Hints of the signs the kinds add ("support_hints", 0.5 s): the repair sign's popup.
    cHoverHint* supportHints = nullptr;
    // The offer's price over the sign's "buy" ("sell_hint", below it).
    cPopupWindow* offerPopup = nullptr;
    cGameObject* level;
    cGameObject* glow = nullptr;
    cGameObject* info = nullptr;
    cGameObject* light = nullptr;
    cGameObject* offerSign = nullptr;
    cGameObject* buyButton = nullptr;
    cGameObject* costLabel = nullptr;
    cResourceRef<cSoundResource> clickSound;
    std::vector<std::string> cellTypes;

protected:
    // Shows or hides the offer's sign (when there is one).
    void ShowOfferSign(bool on);
    // Shows or hides the hover glow (when there is one).
    void ShowGlow(bool on);

private:
    tObjectHandler m_buyHandler;
    void OnBuyClicked(cGameObject* sender);
    void SetOwnProperty(bool& own);
    void UpdateBuyButton();
    void CallScript(const char* function);
};
