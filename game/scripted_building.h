#pragma once
// A building whose buttons, jobs and button hints the level's Lua script defines. "build_custom" puts one
// on the grid and "custom_command" calls its methods; selection, offers, selling and jobs are the base's.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "game/map_object.h"
#include "source/scene/object_handles.h"
#include "source/script/script_server.h"

class cHintPopup;

class cScriptedBuilding : public cBuilding {
public:
    // One script button of the action page.
    struct cButtonRecord {
        std::string name;
        std::string clickFunction;
        std::string checkFunction;
        std::string hintScene;
        cObjectRef<cHintPopup> hintPopup;
        // What the last refresh made of the button, for the action page to show.
        bool visible = false;
        bool enabled = false;
    };
    using tMethod = void (cScriptedBuilding::*)(cScriptCallback&);

    // Built from the catalogue's description of the type name; working at once.
    cScriptedBuilding(const std::string& typeName, cGameObject* level);
    ~cScriptedBuilding() override;

    // The live scripted buildings.
    static std::vector<cScriptedBuilding*>& GetInstances();
    // The live scripted building of the script handle, or null.
    static cScriptedBuilding* FindByHandle(int32_t handle);

    // Runs the method of that name with the call (its arguments from position 3); false when there is none.
    bool RunMethod(const std::string& method, cScriptCallback& call);

    void Update(float dt) override;
    void OnJobComplete() override;
    void ShowOwnedActions() override;
    void RefreshActions() override;
    // Its checks run on its own 2.0 s timer, not every frame.
    bool RefreshesEachFrame() const override { return false; }
    bool IsAvailable() const override { return false; }

    // A click on an action button: the record of the button's name calls its click function.
    void OnButtonClick(cGameObject* button);
    // The index of the first record of the name, -1 when none.
    int32_t FindButton(const std::string& name) const;

    void LuaAddButton(cScriptCallback& call);
    void LuaRunJob(cScriptCallback& call);
    void LuaRemoveButton(cScriptCallback& call);
    void LuaHintIcon(cScriptCallback& call);
    void LuaHintUpdate(cScriptCallback& call);

    std::map<std::string, tMethod> methods;
    std::vector<cButtonRecord> buttons;
    // Made under the panel's hint manager, which outlives the building: they go with the building.
    std::map<std::string, cObjectRef<cHintPopup>> hintPopups;
    float refreshTimer = 0.0f;
    // What the page's buttons of the records call: OnButtonClick of this building while it lives.
    tObjectHandler clickAction;
    std::string jobCallback;
    // Refreshes run so far (each asks every check function once).
    int32_t refreshCount = 0;

private:
    // The check function's answer for the building; false when it is no function or answers nothing true.
    bool AskCheck(const std::string& function);
    void CallWithHandle(const std::string& function);
    cHintPopup* PopupFor(const std::string& scene);

    bool m_refreshing = false;
};
