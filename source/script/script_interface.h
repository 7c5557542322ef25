#pragma once
// One Lua 5.1 state of one script, with the queue of arguments for the next call into it.
// A state opens only the base library (with coroutines), math, string and table; content scripts are
// source text only, so precompiled chunks are refused everywhere and dofile and loadfile do not exist.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

struct lua_State;
class cMemoryStream;

// One queued argument of the next call, held by value: an int (pushed with lua_pushinteger), a float
// (lua_pushnumber of the float widened to double) or a string (lua_pushlstring), whose bytes the queue
// keeps.
class cScriptArg {
public:
    enum eType : uint8_t { kInt, kFloat, kString };

    static cScriptArg Int(int32_t value) { return cScriptArg(kInt, value, 0, 0); }
    static cScriptArg Float(float value) {
        int32_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        return cScriptArg(kFloat, bits, 0, 0);
    }
    // The bytes are text[offset, offset + size) of the queue that holds the argument.
    static cScriptArg String(size_t offset, size_t size) { return cScriptArg(kString, 0, offset, size); }

    // Written field by field (a float's bits too): queuing builds the argument in place in the queue.
    cScriptArg(eType type, int32_t bits, size_t offset, size_t size)
        : m_type(type), m_bits(bits), m_offset(offset), m_size(size) {}

    eType GetType() const { return m_type; }
    size_t GetTextOffset() const { return m_offset; }
    // The text before the string's bytes shrank by that many bytes.
    void MoveText(size_t back) { m_offset -= back; }
    void Push(lua_State* state, const std::string& text) const;

private:
    eType m_type;
    int32_t m_bits;
    size_t m_offset;
    size_t m_size;
};

// The queued arguments in queue order. A call uses the range queued before it; a game function running
// inside that call queues after it, so a call from there back into the state has its own range.
// Removing keeps the room: queuing allocates nothing once the queue has grown to the longest call it
// carried.
class cScriptArgQueue {
public:
    void AddInt(int32_t value) { m_arguments.emplace_back(cScriptArg::kInt, value, 0, 0); }
    void AddFloat(float value) { m_arguments.push_back(cScriptArg::Float(value)); }
    void AddString(const std::string& value);

    size_t GetCount() const { return m_arguments.size(); }
    // Whether any of the arguments first..end-1 is a string (pushing one allocates).
    bool HasString(size_t first, size_t end) const;
    // Pushes the arguments first..end-1 in queue order; the caller has made room for them.
    void Push(lua_State* state, size_t first, size_t end) const;
    // Removes the arguments first..end-1; those queued after them move up.
    void Remove(size_t first, size_t end) {
        if (first == 0 && end == m_arguments.size()) {
            m_arguments.clear();
            m_text.clear();
        } else {
            RemoveRange(first, end);
        }
    }

private:
    void RemoveRange(size_t first, size_t end);

    std::vector<cScriptArg> m_arguments;
    std::string m_text;
};

using lua_CFunction = int (*)(lua_State*);


class cScriptInterface {
public:
    // Made by cScriptServer::CreateInterface, which also defines the registered functions in it.
    cScriptInterface();
    ~cScriptInterface();
    cScriptInterface(const cScriptInterface&) = delete;
    cScriptInterface& operator=(const cScriptInterface&) = delete;

    // The interface a state (or a coroutine of it) belongs to; null for a state not made here.
    static cScriptInterface* FromState(lua_State* state);

    // Defines the global as a C closure whose first upvalue is the name as a Lua string.
    bool RegisterFunction(const std::string& name, lua_CFunction function);
    // The same with the binding as the second upvalue (a light userdata), which the function reads back
    // with GetFunctionBinding. release(binding) runs once the state has let go of the closure (at the latest
    // when it closes), or at once when the global could not be defined (false comes back).
    bool RegisterFunction(const std::string& name, lua_CFunction function, void* binding,
                          void (*release)(void*));
    // Inside a C function defined with a binding: that binding; else null.
    static void* GetFunctionBinding(lua_State* state);

    void AddIntArg(int32_t value);
    void AddFloatArg(float value);
    void AddStringArg(const std::string& value);

    // Calls the global Lua function of that name with the queued arguments, which are used up either
    // way. A global that is not a function is no error: the arguments are dropped and nothing is
    // logged. Errors are logged. From the game the stack is emptied first and the results stay on it;
    // a call made while this state is already running Lua (a game function calling back) leaves the
    // running caller's stack exactly as it was and keeps only its last result for PopBoolResult.
    // Returns whether a function ran without error.
    bool Call(const std::string& name);
    // The last result of the last call as a boolean (nil and false are false), popped; false when
    // there is none or the call failed.
    bool PopBoolResult(bool& result);
    int GetTop();

    // Compiles and runs script text; compile and run-time errors are logged. The name, when given, is
    // the chunk name in messages and guards against the script "using" itself.
    bool RunChunk(cMemoryStream& text, const std::string& name = std::string());
    bool RunChunk(const char* text, size_t size, const std::string& name = std::string());

    lua_State* GetState() const { return m_state; }
    // Unique for the run, never 0: a caller that must outlive the script keeps this rather than the
    // pointer, which a later interface may be given once this one is deleted.
    uint64_t GetId() const { return m_id; }

    // The protected part of Call: the global lookup, the arguments and the call itself.
    static int CallProtected(lua_State* state);

    // Called in place of a function the state lacks (by name): the first call of each name in the state is
    // logged with the calling line, later ones are not. Runs inside that call, on its Lua stack.
    static void ReportMissingFunction(lua_State* state, const char* name);

    // The "using" helpers: the names whose text is running in this state now (outermost first).
    bool IsRunning(const std::string& name) const;
    void PushRunning(const std::string& name) { m_running.push_back(name); }
    void PopRunning() { m_running.pop_back(); }

private:
    struct sCall;
    // Where the last call's result is: none, kept aside (nested calls), or on the stack.
    enum eResult { kResultNone, kResultFalse, kResultTrue, kResultOnStack };

    // Where a global's name is kept as a Lua string, so that a call can look it up without making the
    // string (which allocates, and so needs protection).
    struct sName {
        std::string name;
        int reference;
    };
    static const size_t kNames = 16;

    // The global's name as a Lua string pushed from the names kept; false when it is not kept.
    bool PushKeptName(const std::string& name);
    // The call without the protected lookup, when nothing before lua_pcall can raise: the status of
    // lua_pcall (0 also for a global that is no function), or kNotDirect with the stack as it was.
    static const int kNotDirect = -1;
    int CallDirect(const std::string& name, size_t first, size_t end, bool& found);
    // Keeps the name string on top of the stack (run protected).
    void KeepName(const std::string& name);

    cScriptArgQueue m_arguments;
    // The first argument of the next call: those before it belong to calls that are running.
    size_t m_firstArgument = 0;
    std::vector<sName> m_names;
    size_t m_nextName = 0;
    lua_State* m_state = nullptr;
    const uint64_t m_id;
    // Calls and chunks of this state now running (a game function may call back into it).
    int m_depth = 0;
    eResult m_result = kResultNone;
    std::vector<std::string> m_running;
    // The script's name, from its first named chunk; empty before.
    std::string m_name;
};

// Text of the value at the index for a log line: strings and numbers as Lua writes them, anything
// else described by its type (error({}) raises a table, not a message).
std::string DescribeScriptValue(lua_State* state, int index);

// Lua's precompiled chunks begin with its signature byte; content scripts must be source text.
bool IsPrecompiledScript(const char* text, size_t size);
