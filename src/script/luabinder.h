// Script functions made from C++ functions. ScriptFunction<F> reads each of
// F's parameters from the script's arguments as the kind its type names
// (Arg<T>), first parameter from the first argument, calls F and pushes what
// it answers as the kind the result's type names (Push<R>); a void F pushes
// nothing. A member function takes its object as the first argument.
//
//     {"IsCharInParty", ScriptFunction<&Character::party_flag>},
//
// The kinds can be named explicitly where the C++ types do not say them, for
// example a map code read for a uint32_t parameter:
//
//     {"SetMap", ScriptFunction<&Game::SetMap, Game&, MapCode>},
//
// A parameter or result type with no Arg or Push does not compile. The
// errors are those of luaargs.h, so a bound function fails exactly as one
// written out with the same readers. Arguments are read strictly in order,
// so the first bad one is the one reported.
//
// An Arg reads one script argument unless it says otherwise with kWidth: a
// kind of width 0 (the running game) takes nothing from the script, and the
// next kind reads the argument it would have read.
#pragma once

#include <lua5.4/lua.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "script/luaargs.h"
#include "script/luabind.h"

template <class T>
inline constexpr bool kHasNoScriptKind = false;

// How a parameter of type T is read: `static T Get(lua_State*, int index)`.
template <class T, class Enable = void>
struct Arg {
    static_assert(kHasNoScriptKind<T>, "no Arg<T>: this parameter type is not a script argument kind");
};

// How a result of type R is pushed: `static void Put(lua_State*, R)`, one value.
template <class R, class Enable = void>
struct Push {
    static_assert(kHasNoScriptKind<R>, "no Push<R>: this result type is not a script result kind");
};

// A four-character code (a location, scope or stop-watch name) as its
// 32-bit id, without a check that it names anything.
struct FourCharCode {
    uint32_t id;
    operator uint32_t() const { return id; }
};

// A light userdata handle of kind K that the engine still knows.
template <HandleKind K>
struct LiveHandle {
    void* pointer;
};

template <>
struct Arg<int32_t> {
    static int32_t Get(lua_State* L, int index) { return ArgInt(L, index); }
};
// A number as its 32 bits, for the bit operations.
template <>
struct Arg<uint32_t> {
    static uint32_t Get(lua_State* L, int index) { return static_cast<uint32_t>(ArgInt(L, index)); }
};
template <>
struct Arg<bool> {
    static bool Get(lua_State* L, int index) { return ArgFlag(L, index); }
};
template <>
struct Arg<const char*> {
    static const char* Get(lua_State* L, int index) { return ArgString(L, index); }
};
template <>
struct Arg<std::string> {
    static std::string Get(lua_State* L, int index) { return ArgString(L, index); }
};
template <>
struct Arg<FourCharCode> {
    static FourCharCode Get(lua_State* L, int index) { return {ArgCode(L, index)}; }
};
template <HandleKind K>
struct Arg<LiveHandle<K>> {
    static LiveHandle<K> Get(lua_State* L, int index) { return {ArgHandle(L, index, K)}; }
};

template <>
struct Push<int32_t> {
    static void Put(lua_State* L, int32_t value) { PushInt(L, value); }
};
// 32 bits back as the signed number they spell.
template <>
struct Push<uint32_t> {
    static void Put(lua_State* L, uint32_t value) { PushInt(L, static_cast<int32_t>(value)); }
};
template <>
struct Push<bool> {
    static void Put(lua_State* L, bool value) { PushFlag(L, value); }
};
// A null text is nil.
template <>
struct Push<const char*> {
    static void Put(lua_State* L, const char* value) {
        if (value)
            lua_pushstring(L, value);
        else
            lua_pushnil(L);
    }
};
template <>
struct Push<std::string> {
    static void Put(lua_State* L, const std::string& value) { lua_pushlstring(L, value.data(), value.size()); }
};
template <HandleKind K>
struct Push<LiveHandle<K>> {
    static void Put(lua_State* L, LiveHandle<K> value) { PushHandle(L, value.pointer); }
};

namespace script_binding {

template <class... Kinds>
struct KindList {};

// The kinds a function's own types name: its parameters, after the object
// for a member function.
template <class F>
struct Signature;
template <class R, class... P>
struct Signature<R (*)(P...)> {
    using Params = KindList<P...>;
};
template <class R, class... P>
struct Signature<R (*)(P...) noexcept> : Signature<R (*)(P...)> {};
template <class R, class C, class... P>
struct Signature<R (C::*)(P...)> {
    using Params = KindList<C&, P...>;
};
template <class R, class C, class... P>
struct Signature<R (C::*)(P...) const> {
    using Params = KindList<C&, P...>;
};
template <class R, class C, class... P>
struct Signature<R (C::*)(P...) noexcept> : Signature<R (C::*)(P...)> {};
template <class R, class C, class... P>
struct Signature<R (C::*)(P...) const noexcept> : Signature<R (C::*)(P...) const> {};

template <class A, class = void>
struct Width : std::integral_constant<int, 1> {};
template <class A>
struct Width<A, std::void_t<decltype(A::kWidth)>> : std::integral_constant<int, A::kWidth> {};

// The script argument each kind reads, from 1.
template <class... Kinds>
constexpr std::array<int, sizeof...(Kinds)> ArgumentIndexes() {
    constexpr int widths[] = {Width<Arg<Kinds>>::value..., 0};
    std::array<int, sizeof...(Kinds)> indexes{};
    int next = 1;
    for (std::size_t i = 0; i < sizeof...(Kinds); ++i) {
        indexes[i] = next;
        next += widths[i];
    }
    return indexes;
}

template <auto F, class... Kinds, std::size_t... I>
int Call(lua_State* L, KindList<Kinds...>, std::index_sequence<I...>) {
    [[maybe_unused]] constexpr auto indexes = ArgumentIndexes<Kinds...>();
    // A braced list is evaluated left to right: the arguments are read in order.
    std::tuple<decltype(Arg<Kinds>::Get(L, 1))...> arguments{Arg<Kinds>::Get(L, indexes[I])...};
    using Result = decltype(std::apply(F, arguments));
    if constexpr (std::is_void_v<Result>) {
        std::apply(F, arguments);
        return 0;
    } else {
        Push<std::remove_cv_t<std::remove_reference_t<Result>>>::Put(L, std::apply(F, arguments));
        return 1;
    }
}

template <auto F, class... Kinds>
int CallWith(lua_State* L, KindList<Kinds...> kinds) {
    return Call<F>(L, kinds, std::index_sequence_for<Kinds...>{});
}

}  // namespace script_binding

// The script function of F; Kinds, when given, replace the kinds F's types
// name (one per parameter, the object first for a member function).
template <auto F, class... Kinds>
int ScriptFunction(lua_State* L) {
    using Own = typename script_binding::Signature<decltype(F)>::Params;
    using Named = script_binding::KindList<Kinds...>;
    return script_binding::CallWith<F>(L, std::conditional_t<sizeof...(Kinds) == 0, Own, Named>{});
}
