// Engine-to-script hook calls and script-to-engine API calls.
//
// HookCallAgainstProtectedCall compares a hook call with a protected call
// (lua_pcall) of the same hook function with the same self argument, made
// straight from a reference to the function: the call itself is the same
// work on both sides, so the quotient is the hook's own cost beyond it
// (the message handler, the lookup of the hook by name in the table, the
// instruction count's bookkeeping, reading the answer). Goal: at most 1.3.
// The two run in blocks, in turns, each block timed by the thread's CPU
// clock, so both see the same machine and time the thread spends preempted
// is not counted.
#include <benchmark/benchmark.h>
#include <lua5.4/lua.hpp>

#include <memory>
#include <string>
#include <vector>

#include "game/game.h"
#include "host/host.h"
#include "script/luachunks.h"
#include "api/luaexts.h"
#include "script/luastate.h"
#include "thread_clock.h"
#include "world/scripted.h"

namespace {

class Thinker : public ScriptedObject {
public:
    explicit Thinker(lua_State* L) : ScriptedObject(L) {}
    void CacheLuaTriggers() override { CacheLuaTrigger("think", 1); }
    uint32_t GetTag() const override { return MakeTag("BNCH"); }
};

// A started game with the script API, whose shared chunks are empty.
struct BenchGame {
    BenchGame() {
        game = std::make_unique<Game>();
        game->Init();
        std::string error;
        RunScriptText(L(), "function empty() end", "=bench", &error);
    }
    ~BenchGame() {
        thinker.reset();
        game.reset();
    }
    lua_State* L() const { return game->ScriptState(); }

    // As start-up does: games get the script API; the shared chunks are empty.
    static Host BenchHost() {
        Host host = TheHost();
        host.install_script_api = RegisterLuaExtensions;
        host.script_chunks = [](int32_t, std::string* text) {
            text->clear();
            return true;
        };
        return host;
    }
    HostScope host{BenchHost()};
    // A thinker whose table gets the given script, run with it as `thinker`.
    void MakeThinker(const char* script) {
        thinker = std::make_unique<Thinker>(L());
        thinker->PushTable(L());
        lua_setglobal(L(), "thinker");
        std::string error;
        RunScriptText(L(), script, "=bench", &error);
    }
    // A registry reference to the global `name`.
    int Reference(const char* name) {
        lua_getglobal(L(), name);
        return luaL_ref(L(), LUA_REGISTRYINDEX);
    }

    std::unique_ptr<Game> game;
    std::unique_ptr<Thinker> thinker;
};

void BM_BareProtectedCall(benchmark::State& state) {
    BenchGame bench;
    lua_State* L = bench.L();
    const int empty = bench.Reference("empty");
    for (auto _ : state) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, empty);
        benchmark::DoNotOptimize(lua_pcall(L, 0, 0, 0));
    }
}
BENCHMARK(BM_BareProtectedCall);

void BM_HookCall(benchmark::State& state) {
    BenchGame bench;
    bench.MakeThinker("function thinker:think() end");
    for (auto _ : state) benchmark::DoNotOptimize(bench.thinker->CallHook("think").value);
}
BENCHMARK(BM_HookCall);

void BM_HookCallWithArguments(benchmark::State& state) {
    BenchGame bench;
    bench.MakeThinker("function thinker:think(a, b, c) return a end");
    Thinker other(bench.L());
    for (auto _ : state)
        benchmark::DoNotOptimize(bench.thinker->CallHook("think", 3, &other, 4).value);
}
BENCHMARK(BM_HookCallWithArguments);

// "ratio" is the median over pairs of neighbouring blocks of the hook
// block's time over the protected call block's; "ratio_fastest" the fastest
// hook block over the fastest protected call block.
void BM_HookCallAgainstProtectedCall(benchmark::State& state) {
    constexpr int kBlock = 1000;
    constexpr int kPairs = 200;
    BenchGame bench;
    bench.MakeThinker("function thinker:think() end");
    lua_State* L = bench.L();
    lua_getglobal(L, "thinker");
    lua_getfield(L, -1, "think");
    const int think = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_pop(L, 1);
    Thinker& thinker = *bench.thinker;
    std::vector<double> ratios, hooks, calls;
    int32_t sink = 0;
    for (auto _ : state) {
        for (int pair = 0; pair < kPairs; ++pair) {
            const double t0 = bench::ThreadMicros();
            for (int i = 0; i < kBlock; ++i) sink += thinker.CallHook("think").value;
            const double t1 = bench::ThreadMicros();
            for (int i = 0; i < kBlock; ++i) {
                lua_rawgeti(L, LUA_REGISTRYINDEX, think);
                thinker.PushTable(L);
                sink += lua_pcall(L, 1, 1, 0);
                lua_pop(L, 1);
            }
            const double t2 = bench::ThreadMicros();
            hooks.push_back(t1 - t0);
            calls.push_back(t2 - t1);
            ratios.push_back((t1 - t0) / (t2 - t1));
        }
    }
    benchmark::DoNotOptimize(sink);
    state.counters["ratio"] = bench::Quantile(ratios, 0.5);
    state.counters["ratio_fastest"] = bench::Quantile(hooks, 0) / bench::Quantile(calls, 0);
    state.counters["hook_ns"] = bench::Quantile(hooks, 0.5) * 1000 / kBlock;
    state.counters["pcall_ns"] = bench::Quantile(calls, 0.5) * 1000 / kBlock;
}
BENCHMARK(BM_HookCallAgainstProtectedCall)->Iterations(1);

// One engine function called from the engine side as a script would.
void BM_ApiCall(benchmark::State& state) {
    BenchGame bench;
    lua_State* L = bench.L();
    const int band = bench.Reference("band");
    for (auto _ : state) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, band);
        lua_pushinteger(L, 12);
        lua_pushinteger(L, 10);
        benchmark::DoNotOptimize(lua_pcall(L, 2, 1, 0));
        lua_pop(L, 1);
    }
}
BENCHMARK(BM_ApiCall);

// Script-to-engine calls inside a script loop, against the same loop calling
// an empty Lua function; per iteration.
void RunLoop(benchmark::State& state, const char* call) {
    BenchGame bench;
    std::string error;
    RunScriptText(bench.L(), std::string("function loop(n) for i = 1, n do ") + call + " end end", "=bench", &error);
    const int loop = bench.Reference("loop");
    constexpr int kCalls = 1000;
    for (auto _ : state) {
        lua_rawgeti(bench.L(), LUA_REGISTRYINDEX, loop);
        lua_pushinteger(bench.L(), kCalls);
        benchmark::DoNotOptimize(lua_pcall(bench.L(), 1, 0, 0));
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
}
void BM_ScriptLoopCallingLuaFunction(benchmark::State& state) { RunLoop(state, "empty(i, 3)"); }
void BM_ScriptLoopCallingApiFunction(benchmark::State& state) { RunLoop(state, "band(i, 3)"); }
BENCHMARK(BM_ScriptLoopCallingLuaFunction);
BENCHMARK(BM_ScriptLoopCallingApiFunction);

}  // namespace
