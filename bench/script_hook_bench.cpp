// Engine-to-script hook calls and script-to-engine API calls, against a bare
// protected call of an empty Lua function in the same state. Goal: a hook
// call costs at most twice the bare call; HookCallAgainstBare times the two
// in turns and reports the quotient as its counter "ratio".
#include <benchmark/benchmark.h>
#include <lua5.4/lua.hpp>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

#include "game/game.h"
#include "host/host.h"
#include "script/luachunks.h"
#include "api/luaexts.h"
#include "script/luastate.h"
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

// Blocks of hook calls and of bare calls in turns, so that both see the same
// machine; "ratio" is the hook call's time over the bare call's, each taken
// as its fastest block (a block that another process interrupted only looks
// slower), and "ratio_of_sums" the same over all blocks.
void BM_HookCallAgainstBare(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    constexpr int kBlock = 1000;
    BenchGame bench;
    bench.MakeThinker("function thinker:think() end");
    lua_State* L = bench.L();
    const int empty = bench.Reference("empty");
    Clock::duration hooks{}, bares{};
    Clock::duration fastest_hooks = Clock::duration::max(), fastest_bares = Clock::duration::max();
    int32_t sink = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (int i = 0; i < kBlock; ++i) sink += bench.thinker->CallHook("think").value;
        const auto t1 = Clock::now();
        for (int i = 0; i < kBlock; ++i) {
            lua_rawgeti(L, LUA_REGISTRYINDEX, empty);
            sink += lua_pcall(L, 0, 0, 0);
        }
        const auto t2 = Clock::now();
        hooks += t1 - t0;
        bares += t2 - t1;
        fastest_hooks = std::min(fastest_hooks, t1 - t0);
        fastest_bares = std::min(fastest_bares, t2 - t1);
    }
    benchmark::DoNotOptimize(sink);
    using Seconds = std::chrono::duration<double>;
    state.counters["ratio"] = Seconds(fastest_hooks).count() / Seconds(fastest_bares).count();
    state.counters["ratio_of_sums"] = Seconds(hooks).count() / Seconds(bares).count();
}
BENCHMARK(BM_HookCallAgainstBare);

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
