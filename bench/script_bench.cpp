// Script calls both ways, ours against plain Lua on the same work:
//   - a registered game function called from a Lua loop, against a plain lua_CFunction global;
//   - cScriptInterface::Call of a Lua function with two arguments, against lua_getfield + lua_pcall.
// Prints the time ratio (ours / plain Lua) of each pair at the end; below 1 means ours is faster.

#include "bench/ratio_reporter.h"
#include "source/script/script_interface.h"
#include "source/script/script_server.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

namespace {

const int kCallsPerLoop = 1000;
const char kScript[] = "function loop(f, n) local s = 0 for i = 1, n do s = s + f(i) end return s end\n"
                       "function add(a, b) return a + b end\n";

void AddOne(cScriptCallback& callback) {
    int value = 0;
    callback.ReturnInt(callback.GetInt(1, value) + 1);
}

int PlainAddOne(lua_State* state) {
    lua_pushinteger(state, lua_tointeger(state, 1) + 1);
    return 1;
}

// One state of ours with "addone" registered, and one plain state with the same function.
struct sStates {
    cScriptInterface* ours = nullptr;
    lua_State* plain = nullptr;

    sStates() {
        cScriptServer::Instance()->RegisterFunction("addone", MakeStaticScriptDelegate(&AddOne));
        ours = cScriptServer::Instance()->CreateInterface();
        ours->RunChunk(kScript, sizeof kScript - 1);
        plain = luaL_newstate();
        luaL_openlibs(plain);
        luaL_loadbuffer(plain, kScript, sizeof kScript - 1, nullptr);
        lua_pcall(plain, 0, 0, 0);
        lua_register(plain, "addone", &PlainAddOne);
    }
};

sStates& States() {
    static sStates states;
    return states;
}

// Runs loop(addone, n) in the state and returns its sum.
long RunLoop(lua_State* state) {
    lua_settop(state, 0);
    lua_getglobal(state, "loop");
    lua_getglobal(state, "addone");
    lua_pushinteger(state, kCallsPerLoop);
    lua_pcall(state, 2, 1, 0);
    long sum = static_cast<long>(lua_tointeger(state, -1));
    lua_settop(state, 0);
    return sum;
}

void BM_FunctionFromLua_Ours(benchmark::State& state) {
    lua_State* L = States().ours->GetState();
    for (auto _ : state)
        benchmark::DoNotOptimize(RunLoop(L));
    state.SetItemsProcessed(state.iterations() * kCallsPerLoop);
}

void BM_FunctionFromLua_Plain(benchmark::State& state) {
    lua_State* L = States().plain;
    for (auto _ : state)
        benchmark::DoNotOptimize(RunLoop(L));
    state.SetItemsProcessed(state.iterations() * kCallsPerLoop);
}

void BM_Call_Ours(benchmark::State& state) {
    cScriptInterface* script = States().ours;
    bool result = false;
    for (auto _ : state) {
        script->AddIntArg(2);
        script->AddIntArg(3);
        script->Call("add");
        benchmark::DoNotOptimize(script->PopBoolResult(result));
    }
}

void BM_Call_Plain(benchmark::State& state) {
    lua_State* L = States().plain;
    for (auto _ : state) {
        lua_settop(L, 0);
        lua_getfield(L, LUA_GLOBALSINDEX, "add");
        lua_pushinteger(L, 2);
        lua_pushinteger(L, 3);
        lua_pcall(L, 2, LUA_MULTRET, 0);
        benchmark::DoNotOptimize(lua_toboolean(L, -1));
        lua_pop(L, 1);
    }
}

BENCHMARK(BM_FunctionFromLua_Ours)->Repetitions(9)->DisplayAggregatesOnly(true);
BENCHMARK(BM_FunctionFromLua_Plain)->Repetitions(9)->DisplayAggregatesOnly(true);
BENCHMARK(BM_Call_Ours)->Repetitions(9)->DisplayAggregatesOnly(true);
BENCHMARK(BM_Call_Plain)->Repetitions(9)->DisplayAggregatesOnly(true);

} // namespace

int main(int argc, char** argv) {
    // Both states must compute the same thing, or the comparison means nothing.
    const long expected = static_cast<long>(kCallsPerLoop) * (kCallsPerLoop + 1) / 2 + kCallsPerLoop;
    if (RunLoop(States().ours->GetState()) != expected || RunLoop(States().plain) != expected) {
        std::fprintf(stderr, "the two states disagree on the benchmark loop\n");
        return 1;
    }
    return RunInterleaved(argc, argv, [](const cRatioReporter& reporter) {
        std::printf("\nratio ours / plain Lua, medians of 9, repetitions interleaved (below 1: ours faster)\n");
        for (const char* name : {"FunctionFromLua", "Call"})
            reporter.PrintRatio(std::string("BM_") + name + "_Ours", std::string("BM_") + name + "_Plain",
                                (std::string("  ") + name).c_str());
    });
}
