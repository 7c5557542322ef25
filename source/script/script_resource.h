#pragma once
// "script" resources ("lua" files): the script text run in a Lua state of its own from the first
// reference to the last release. Game code reaches the state through the resource's interface.

#include "source/resource/resource_manager.h"

struct lua_State;
class cMemoryStream;
class cScriptInterface;

class cScriptResource : public cRegisteredResource<cScriptResource> {
public:
    static constexpr const char* kKind = "script";

    using cRegisteredResource::cRegisteredResource;
    ~cScriptResource() override;

    // Runs the text in a new state; true once the text was read, also when it fails to compile or run.
    bool Load() override;
    // Destroys the state and everything defined in it.
    bool Unload() override;
    const char* GetTypeName() override { return "script"; }

    // The script text, rewound; false when it cannot be read.
    bool ReadData(cMemoryStream& output);
    // Null while unloaded.
    cScriptInterface* GetInterface() const { return m_interface; }
    // Whether the text of the last load compiled and its main chunk ran to its end: a script that did not
    // defines only what came before its fault, or nothing.
    bool Ran() const { return m_ran; }

private:
    cScriptInterface* m_interface = nullptr;
    bool m_ran = false;
};

// The type "script" for files ending in "lua".
void RegisterScriptResourceType();

// "using"(name): runs the named script's text in the calling state and returns what it returns.
int ScriptUsing(lua_State* state);
