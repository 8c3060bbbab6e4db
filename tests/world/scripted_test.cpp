/*
 * Checks how a ScriptedObject ties an engine object to its Lua table. Script functions find the
 * object behind a table with ArgObject, and raw pointers are accepted as handles only while
 * registered live under the right kind. CallHook pushes one Lua value per argument according to
 * its C++ type, and reads answers back as integers with optional text. SetClass runs a class
 * function on the table and then probes which hooks exist, caching the result as trigger bits.
 * FireOnSave and FireOnLoad hand "onsave" and "onload" a stream handle confined to one chunk. The
 * fixture publishes a FakeWorldObject with value 17 as the global obj; HookChunkTest adds a
 * scratch file so these chunks pass through a real PACKFILE.
 */
#include "world/scripted.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "harness/scratchfile.h"
#include "harness/headless.h"
#include "script/luaargs.h"
#include "world/objectargs.h"
#include "world_fakes.h"

namespace {

using world_fakes::FakeList;
using world_fakes::FakeWorldObject;

// A scripted object of another class than the fake world object.
class OtherKind : public ScriptedObject {
public:
    // Its tag differs from the fake world object's, so ArgObject<FakeWorldObject> rejects it as
    // the wrong kind.
    explicit OtherKind(lua_State* L) : ScriptedObject(L) {}
    void CacheLuaTriggers() override {}
    uint32_t GetTag() const override { return MakeTag("OTHR"); }
};

// Resolves argument 1 through ArgObject, which raises the script error for a wrong kind, a deleted
// object or a non-table. It answers the object's value.
int WhichFake(lua_State* L) {
    PushInt(L, ArgObject<FakeWorldObject>(L, 1)->value);
    return 1;
}

// Only checks argument 1: ArgHandle raises unless it is a live sound handle, so reaching PushFlag
// means it was accepted.
int SoundHandle(lua_State* L) {
    ArgHandle(L, 1, HandleKind::kSound);
    PushFlag(L, true);
    return 1;
}

// Unlike ArgHandle, this never raises: anything that is not light userdata registered live as a
// save stream gives a false flag.
int IsSaveStream(lua_State* L) {
    PushFlag(L, lua_islightuserdata(L, 1) && IsLiveHandle(lua_touserdata(L, 1), HandleKind::kSaveStream));
    return 1;
}

class ScriptedObjectTest : public world_fakes::GameTest {
protected:
    // The test functions are registered before obj is published, so every test script can call
    // them. The object is placed in the spells list.
    void SetUp() override {
        GameTest::SetUp();
        lua_register(L(), "WhichFake", WhichFake);
        lua_register(L(), "SoundHandle", SoundHandle);
        lua_register(L(), "IsSaveStream", IsSaveStream);
        object_ = std::make_unique<FakeWorldObject>(L(), FakeList::kSpells);
        object_->value = 17;
        SetGlobalObject("obj", object_.get());
    }
    // The object goes before the fixture's game and script state are torn down.
    void TearDown() override {
        object_.reset();
        GameTest::TearDown();
    }

    // Defines obj's hook `name` with the given body (parameters self, ...).
    void DefineHook(const char* name, const std::string& body) {
        // The colon syntax gives the hook an implicit self, so inside it self is obj and ... holds
        // the call's arguments.
        Run(std::string("function obj:") + name + "(...) " + body + " end");
    }

    // Owned here so a test can delete the object partway through and leave obj pointing at
    // nothing.
    std::unique_ptr<FakeWorldObject> object_;
};

TEST_F(ScriptedObjectTest, TableFindsItsObject) {
    Run("result = WhichFake(obj)");
    EXPECT_EQ(GlobalInt("result"), 17);
}

// The global table obj still exists after the reset, but it no longer leads to an object.
TEST_F(ScriptedObjectTest, TableOfDeletedObjectIsAScriptError) {
    object_.reset();
    const std::string error = RunFailing("WhichFake(obj)");
    EXPECT_NE(error.find("engine object no longer exists"), std::string::npos) << error;
}

// The cases are, in order: a table of another tag, a plain table, nil, and a number.
TEST_F(ScriptedObjectTest, WrongArgumentsAreScriptErrors) {
    OtherKind other(L());
    SetGlobalObject("other", &other);
    const struct {
        const char* call;
        const char* message;
    } cases[] = {
        {"WhichFake(other)", "wrong kind of engine object"},
        {"WhichFake({})", "engine object no longer exists"},
        {"WhichFake(nil)", "engine object expected, got nil"},
        {"WhichFake(5)", "engine object expected, got number"},
    };
    for (const auto& c : cases) {
        const std::string error = RunFailing(c.call);
        EXPECT_NE(error.find(c.message), std::string::npos) << c.call << ": " << error;
    }
}

// The same pointer passes through every state in turn: unregistered, live as a sound,
// re-registered as another kind, unregistered again. A table is refused as not being a handle at
// all.
TEST_F(ScriptedObjectTest, HandlesAreAcceptedOnlyWhileLiveAndOfTheirKind) {
    int sound = 0;
    lua_pushlightuserdata(L(), &sound);
    lua_setglobal(L(), "h");
    EXPECT_NE(RunFailing("SoundHandle(h)").find("handle is not live"), std::string::npos);
    RegisterHandle(&sound, HandleKind::kSound);
    Run("result = SoundHandle(h)");
    EXPECT_EQ(GlobalInt("result"), 1);
    RegisterHandle(&sound, HandleKind::kLightSource);
    EXPECT_NE(RunFailing("SoundHandle(h)").find("of another kind"), std::string::npos);
    UnregisterHandle(&sound);
    EXPECT_NE(RunFailing("SoundHandle(h)").find("handle is not live"), std::string::npos);
    EXPECT_NE(RunFailing("SoundHandle(obj)").find("handle expected"), std::string::npos);
}

// Some functions hand an engine object out as a handle; a deleted object's
// handle must not be accepted any more.
TEST_F(ScriptedObjectTest, HandleOfADeletedObjectIsNotLive) {
    // Deleting the object drops its registration. The saved pointer is then used only to check
    // identity and is never dereferenced.
    ScriptedObject* const object = object_.get();
    RegisterHandle(object, HandleKind::kEngineObject);
    object_.reset();
    EXPECT_FALSE(IsLiveHandle(object, HandleKind::kEngineObject));
}

// The kind of each argument comes from its type; a type that is no kind
// does not compile.
static_assert(IsHookArgument<int32_t> && IsHookArgument<Nil> && IsHookArgument<Handle>);
static_assert(IsHookArgument<const char*> && IsHookArgument<char[5]> && IsHookArgument<std::string>);
static_assert(IsHookArgument<FakeWorldObject*> && IsHookArgument<const ScriptedObject*>);
// Unsigned, 64-bit and bool integers are refused at compile time, as are void and int pointers,
// nullptr_t, double and objects passed by value.
static_assert(!IsHookArgument<uint32_t> && !IsHookArgument<int64_t> && !IsHookArgument<bool>);
static_assert(!IsHookArgument<const void*> && !IsHookArgument<std::nullptr_t> && !IsHookArgument<double>);
static_assert(!IsHookArgument<FakeWorldObject> && !IsHookArgument<int32_t*>);

TEST_F(ScriptedObjectTest, EachArgumentPushesTheKindOfItsType) {
    FakeWorldObject other(L(), FakeList::kSpells);
    SetGlobalObject("other", &other);
    int marker = 0;
    DefineHook("probe",
               "got_self = (self == obj); count = select('#', ...); kinds = ''; "
               "for i = 1, count do kinds = kinds .. type((select(i, ...))) .. ',' end; "
               "a1, a2, a3, a4 = ...");
    // A null object pointer and Nil both push nil. Trailing nils still count, so the hook sees
    // three arguments.
    object_->CallHook("probe", static_cast<const ScriptedObject*>(nullptr), 5, Nil{});
    lua_getglobal(L(), "got_self");
    EXPECT_TRUE(lua_toboolean(L(), -1));
    lua_pop(L(), 1);
    EXPECT_EQ(GlobalInt("count"), 3);
    EXPECT_EQ(GlobalString("kinds"), "nil,number,nil,");
    EXPECT_EQ(GlobalInt("a2"), 5);

    // An object pointer pushes that object's table, which compares equal to the global other. A
    // Handle pushes light userdata carrying the same pointer.
    object_->CallHook("probe", -3, &other, "text", Handle{&marker});
    EXPECT_EQ(GlobalInt("count"), 4);
    EXPECT_EQ(GlobalString("kinds"), "number,table,string,userdata,");
    EXPECT_EQ(GlobalInt("a1"), -3);
    Run("same_other = (a2 == other) and 1 or 0");
    EXPECT_EQ(GlobalInt("same_other"), 1);
    EXPECT_EQ(GlobalString("a3"), "text");
    lua_getglobal(L(), "a4");
    EXPECT_EQ(lua_touserdata(L(), -1), &marker);
    lua_pop(L(), 1);

    // The std::string keeps its embedded NUL because its length is used. A null const char*
    // arrives as an empty string, not nil, and INT32_MIN comes through whole.
    const std::string with_nul("a\0b", 3);
    const char* none = nullptr;
    object_->CallHook("probe", with_nul, none, INT32_MIN);
    EXPECT_EQ(GlobalString("kinds"), "string,string,number,");
    Run("same = (a1 == 'a\\0b' and a2 == '') and 1 or 0");
    EXPECT_EQ(GlobalInt("same"), 1);
    EXPECT_EQ(GlobalInt("a3"), INT32_MIN);
    // With no arguments the hook still gets self, but ... is empty.
    object_->CallHook("probe");
    EXPECT_EQ(GlobalInt("count"), 0);
}

// Worked cases: 3.9 and -3.9 truncate toward zero, and 2^32 + 7 wraps to 7. NaN reads as 0, true
// as 1 and false as 0. A non-numeric string answers 1 with its text, while '12' answers 12 and
// keeps its text. Nil, nothing and a table answer 0, and only the first of several values is read.
TEST_F(ScriptedObjectTest, ResultsAreCopiedOutAsIntegers) {
    const struct {
        const char* returns;
        int32_t value;
        bool has_text;
        const char* text;
    } cases[] = {
        {"return 42", 42, false, ""},
        {"return -42", -42, false, ""},
        {"return 3.9", 3, false, ""},
        {"return -3.9", -3, false, ""},
        {"return 2^32 + 7", 7, false, ""},
        {"return 0x100000005", 5, false, ""},
        {"return 0/0", 0, false, ""},
        {"return true", 1, false, ""},
        {"return false", 0, false, ""},
        {"return 'a description'", 1, true, "a description"},
        {"return '12'", 12, true, "12"},
        {"return", 0, false, ""},
        {"return nil", 0, false, ""},
        {"return {}", 0, false, ""},
        {"return 8, 9", 8, false, ""},
    };
    for (const auto& c : cases) {
        DefineHook("answer", c.returns);
        const HookResult result = object_->CallHook("answer");
        EXPECT_TRUE(result.called) << c.returns;
        EXPECT_EQ(result.value, c.value) << c.returns;
        EXPECT_EQ(result.has_text, c.has_text) << c.returns;
        EXPECT_EQ(result.text, c.text) << c.returns;
    }
    // Forces a collection once every result has been read and checked.
    Run("collectgarbage()");
}

// Each value is read as a single answer is; a later value that is nil or
// missing is not `called`; the values the caller did not ask for are dropped.
TEST_F(ScriptedObjectTest, HooksAnswerAsManyValuesAsAskedFor) {
    // The first answer is always called because the hook exists, even when it returns nil (case
    // two gives 0). 'seven' reads as 1 and 2.9 as 2, as a single answer would.
    const struct {
        const char* returns;
        bool second_called, third_called;
        int32_t first, second, third;
        const char* third_text;
    } cases[] = {
        {"return 4, 'seven', 2.9", true, true, 4, 1, 2, ""},
        {"return nil, 5, 'x'", true, true, 0, 5, 1, "x"},
        {"return 6, nil, true", false, true, 6, 0, 1, ""},
        {"return 8", false, false, 8, 0, 0, ""},
        {"return", false, false, 0, 0, 0, ""},
        {"return 1, 2, 3, 4", true, true, 1, 2, 3, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.returns);
        DefineHook("answer", c.returns);
        const HookAnswers<3> answers = object_->CallHookFor<3>("answer");
        EXPECT_TRUE(answers[0].called);
        EXPECT_EQ(answers[1].called, c.second_called);
        EXPECT_EQ(answers[2].called, c.third_called);
        EXPECT_EQ(answers[0].value, c.first);
        EXPECT_EQ(answers[1].value, c.second);
        EXPECT_EQ(answers[2].value, c.third);
        EXPECT_EQ(answers[2].text, c.third_text);
        // The stack is as it was: the next call reads its own values.
        EXPECT_EQ(object_->CallHook("answer").value, c.first);
    }
    // A numeric answer carries no text.
    EXPECT_EQ(object_->CallHookFor<2>("answer")[1].text, "");
    // When the hook is undefined, no answer is called.
    const HookAnswers<2> undefined = object_->CallHookFor<2>("nothing");
    EXPECT_FALSE(undefined[0].called);
    EXPECT_FALSE(undefined[1].called);
    DefineHook("broken", "error('broken')");
    ::testing::internal::CaptureStderr();
    // On failure the error goes to standard error with the hook's name. The first answer counts as
    // called with 0, and the rest are not called.
    const HookAnswers<2> failed = object_->CallHookFor<2>("broken", 1);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("lscripts hook broken"), std::string::npos);
    EXPECT_TRUE(failed[0].called);
    EXPECT_FALSE(failed[1].called);
    EXPECT_EQ(failed[0].value, 0);
}

// Hooks are looked up at every call: a class's function replaced, on the
// object or by running a new class function on it, answers the next call.
TEST_F(ScriptedObjectTest, AReplacedHookAnswersTheNextCall) {
    // SetClass calls the global of that name with obj as self, and that call stores think on the
    // table. Each later assignment, whether direct or through another class function, replaces it.
    Run("function Villager(self) self.think = function() return 1 end end");
    object_->SetClass("Villager");
    EXPECT_EQ(object_->CallHook("think").value, 1);
    Run("obj.think = function() return 2 end");
    EXPECT_EQ(object_->CallHook("think").value, 2);
    Run("function Guard(self) self.think = function() return 3 end end");
    object_->SetClass("Guard");
    EXPECT_EQ(object_->CallHook("think").value, 3);
    Run("obj.think = nil");
    EXPECT_FALSE(object_->CallHook("think").called);
}

// Arguments given for a missing hook are ignored, and the answer is a zero that was never called.
TEST_F(ScriptedObjectTest, UndefinedHookAnswersZeroWithoutACall) {
    const HookResult result = object_->CallHook("think", 1);
    EXPECT_FALSE(result.called);
    EXPECT_EQ(result.value, 0);
}

// find equal to rfind means the traceback appears exactly once; the next check makes sure it
// appears at all.
TEST_F(ScriptedObjectTest, FailingHookIsReportedOnceAndAnswersZero) {
    DefineHook("think", "local x = nil; return x.field");
    ::testing::internal::CaptureStderr();
    const HookResult result = object_->CallHook("think");
    const std::string report = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(result.called);
    EXPECT_EQ(result.value, 0);
    EXPECT_NE(report.find("lscripts hook think"), std::string::npos) << report;
    EXPECT_NE(report.find("attempt to index"), std::string::npos) << report;
    EXPECT_EQ(report.find("stack traceback"), report.rfind("stack traceback")) << report;
    EXPECT_NE(report.find("stack traceback"), std::string::npos) << report;
    // The state goes on working.
    DefineHook("think", "return 4");
    EXPECT_EQ(object_->CallHook("think").value, 4);
}

// Every call the engine makes into an object's scripts is bounded: a hook,
// a class function, and a hook's lookup through a metatable.
TEST_F(ScriptedObjectTest, ScriptsThatNeverEndAreStoppedAndReported) {
    // In each case the endless loop sits in a different place: the hook body, the class function
    // SetClass runs, or an __index function run while the hook is looked up. The report names
    // which with "hook", "class" or "field". After each case the metatable is cleared and think
    // redefined, to show the state still answers.
    Run("function Endless(self) while true do end end");
    const struct {
        const char* script;
        std::function<void(FakeWorldObject&)> call;
        const char* report;
    } cases[] = {
        {"function obj:think() while true do end end", [](FakeWorldObject& o) { o.CallHook("think"); },
         "lscripts hook think: test:1: script ran too long"},
        {"", [](FakeWorldObject& o) { o.SetClass("Endless"); }, "lscripts class Endless: test:1: script ran too long"},
        {"obj.think = nil; setmetatable(obj, {__index = function() while true do end end})",
         [](FakeWorldObject& o) { o.CallHook("think"); }, "lscripts field think: test:1: script ran too long"},
    };
    for (const auto& c : cases) {
        Run(c.script);
        ::testing::internal::CaptureStderr();
        c.call(*object_);
        const std::string report = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(report.find(c.report), std::string::npos) << report;
        Run("setmetatable(obj, nil); function obj:think() return 4 end");
        EXPECT_EQ(object_->CallHook("think").value, 4);
    }
}

// A new member of the item manager that the script function DeleteDoomed
// deletes.
world_fakes::FakeSpell* MakeDoomed(lua_State* L) {
    // Static, so the capture-free lambda below can convert to a plain C function and still reach
    // it; each call replaces it.
    static world_fakes::FakeSpell* to_delete = nullptr;
    to_delete = new world_fakes::FakeSpell(L, *CurrentGame()->Items());
    CurrentGame()->Items()->AddSpell(to_delete);
    lua_register(L, "DeleteDoomed", [](lua_State*) {
        CurrentGame()->Items()->Delete(to_delete);
        return 0;
    });
    return to_delete;
}

TEST_F(ScriptedObjectTest, HookThatDeletesItsObjectLeavesTheCallSound) {
    // The hook deletes its own object in the middle of the call; its return value 3 is still read.
    auto* doomed = MakeDoomed(L());
    SetGlobalObject("doomed", doomed);
    Run("function doomed:onuse() DeleteDoomed(); return 3 end");
    EXPECT_EQ(doomed->CallHook("onuse").value, 3);
    EXPECT_EQ(Items().Spells().Count(), 0);
    // The global table outlives the object, but scripts can no longer reach the object through it.
    EXPECT_NE(RunFailing("WhichFake(doomed)").find("no longer exists"), std::string::npos);
}

// A class function may run any engine function, one that deletes the object
// included; nothing of the object is touched after that.
TEST_F(ScriptedObjectTest, ClassFunctionThatDeletesItsObjectEndsSetClass) {
    // SetClass answers false when the class function deleted the object, and true for an object
    // that survives.
    auto* doomed = MakeDoomed(L());
    Run("function Doomed(self) DeleteDoomed() end");
    EXPECT_FALSE(doomed->SetClass("Doomed"));
    EXPECT_EQ(Items().Spells().Count(), 0);
    Run("function Keeper(self) self.kept = 1 end");
    EXPECT_TRUE(object_->SetClass("Keeper"));
}

TEST_F(ScriptedObjectTest, TriggerBitsProbeTheHooks) {
    // Every bit is set before the first probe. After probing with only onuse defined, only the
    // lowest bit, the one HasTrigger(1) reads, is cleared.
    EXPECT_EQ(object_->trigger_bits(), 0xFFFFFFFFu);
    DefineHook("onuse", "");
    // An empty class name still runs the probe.
    object_->SetClass("");
    EXPECT_EQ(object_->trigger_bits(), 0xFFFFFFFEu);
    EXPECT_FALSE(object_->HasTrigger(1));
    EXPECT_TRUE(object_->HasTrigger(2));
}

TEST_F(ScriptedObjectTest, SetClassFillsTheTableThenProbes) {
    // think reads mood through its own self, so the class must have filled the table before think
    // is called; the answer is 6.
    Run("function Villager(self) self.think = function(me) return me.mood end; self.mood = 6 end");
    object_->SetClass("Villager");
    EXPECT_TRUE(object_->HasTrigger(1));
    EXPECT_FALSE(object_->HasTrigger(2));
    EXPECT_EQ(object_->CallHook("think").value, 6);

    FakeWorldObject unknown(L(), FakeList::kSpells);
    ::testing::internal::CaptureStderr();
    // An unknown class is reported on standard error, and the probe then finds no think.
    unknown.SetClass("Nobody");
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("unknown script class Nobody"), std::string::npos);
    EXPECT_FALSE(unknown.HasTrigger(1));
}

// Hook lookups on a table without a metatable run unprotected; a metatable
// set later, after the object has been called, must be seen.
TEST_F(ScriptedObjectTest, HooksComeThroughMetatablesAndTheirErrorsAreReported) {
    // The first lookup happens while obj has no metatable. The metatable set afterwards is still
    // seen once CacheLuaTriggers probes again.
    EXPECT_FALSE(object_->CallHook("think").called);
    Run("Base = {think = function(self) return 11 end}; setmetatable(obj, {__index = Base})");
    object_->CacheLuaTriggers();
    EXPECT_TRUE(object_->HasTrigger(1));
    EXPECT_EQ(object_->CallHook("think").value, 11);

    // Here the __index function itself raises, so the lookup fails: the error is reported and the
    // hook is never called.
    Run("setmetatable(obj, {__index = function(t, k) error('no field ' .. k) end})");
    ::testing::internal::CaptureStderr();
    const HookResult result = object_->CallHook("think");
    const std::string report = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(result.called);
    EXPECT_NE(report.find("no field think"), std::string::npos) << report;
}

// Scripts set metatables through a setmetatable that counts them; it answers
// and fails as the library's own does.
TEST_F(ScriptedObjectTest, SetmetatableBehavesAsTheLibrarysOwn) {
    // It returns its first argument, nil removes the metatable, and a __metatable field protects
    // it. A non-table argument fails with the library's message.
    Run("local t = {}; same = (setmetatable(t, {__index = {x = 4}}) == t) and t.x or 0");
    EXPECT_EQ(GlobalInt("same"), 4);
    Run("cleared = (getmetatable(setmetatable(setmetatable({}, {}), nil)) == nil) and 1 or 0");
    EXPECT_EQ(GlobalInt("cleared"), 1);
    EXPECT_NE(RunFailing("setmetatable(setmetatable({}, {__metatable = 'no'}), {})").find("protected metatable"),
              std::string::npos);
    EXPECT_NE(RunFailing("setmetatable(1, {})").find("bad argument #1 to 'setmetatable'"), std::string::npos);
}

// The copy starts from a fresh object and reads the saved bits. Its value also comes back as 17,
// from the fake's own part of the record.
TEST_F(ScriptedObjectTest, SaveAndLoadCarryTheTriggerBits) {
    DefineHook("think", "");
    object_->SetClass("");
    const auto bytes = world_fakes::SaveToBytes(*object_);
    FakeWorldObject copy(L(), FakeList::kSpells);
    ASSERT_TRUE(world_fakes::LoadFromBytes(copy, bytes));
    EXPECT_EQ(copy.trigger_bits(), object_->trigger_bits());
    EXPECT_EQ(copy.value, 17);
}

// Test stand-ins for the script functions that save and load script data:
// one word through the hook's stream handle.
PersistentStream* StreamArg(lua_State* L) {
    // ArgHandle raises unless argument 1 is a live save-stream handle. Saving and loading share
    // that kind, so writing() tells the direction.
    return static_cast<PersistentStream*>(ArgHandle(L, 1, HandleKind::kSaveStream));
}

int PutWord(lua_State* L) {
    PersistentStream* stream = StreamArg(L);
    if (!stream->writing()) return luaL_argerror(L, 1, "not a save stream");
    // The word comes from argument 2 through ArgInt.
    static_cast<SaveStream*>(stream)->Save32Signed(ArgInt(L, 2));
    return 0;
}

int GetWord(lua_State* L) {
    PersistentStream* stream = StreamArg(L);
    if (stream->writing()) return luaL_argerror(L, 1, "not a load stream");
    PushInt(L, static_cast<LoadStream*>(stream)->Load32Signed());
    return 1;
}

// The hooks' sub-chunks need a stream on a real file.
class HookChunkTest : public ScriptedObjectTest {
protected:
    void SetUp() override {
        ScriptedObjectTest::SetUp();
        harness::InstallHeadless();
        lua_register(L(), "PutWord", PutWord);
        lua_register(L(), "GetWord", GetWord);
    }
    // Fires "onsave" into the file, then writes the end tag after the chunk.
    bool SaveHookData() {
        // The stream is scoped so it is destroyed before pack_fclose, and ok() is read while it
        // still exists. Writing kEndTag after the chunk lets a load check that the chunk was
        // skipped whole.
        PACKFILE* out = pack_fopen(file_.path(), F_WRITE);
        if (!out) return false;
        bool ok = false;
        {
            SaveStream stream(out);
            object_->FireOnSave(stream);
            stream.Save32(kEndTag);
            ok = stream.ok();
        }
        pack_fclose(out);
        return ok;
    }
    // Fires "onload" on the file; answers whether the stream stayed sound and
    // what followed the chunk.
    bool LoadHookData(uint32_t* after = nullptr) {
        PACKFILE* in = pack_fopen(file_.path(), F_READ);
        if (!in) return false;
        bool ok = false;
        {
            LoadStream stream(in);
            object_->FireOnLoad(stream);
            // This reads whatever follows the chunk, so after equals kEndTag only if FireOnLoad
            // left the stream exactly at the chunk's end.
            const uint32_t next = stream.Load32();
            if (after) *after = next;
            ok = stream.ok();
        }
        pack_fclose(in);
        return ok;
    }

    harness::ScratchFile file_;
};

TEST_F(HookChunkTest, OnSaveAndOnLoadGetTheChunkAsALiveHandle) {
    // kept holds the stream handle past the hook's return.
    DefineHook("onsave", "saved_live = IsSaveStream(...); kept = ...; PutWord(..., -5); PutWord(..., 77)");
    DefineHook("onload", "loaded_live = IsSaveStream(...); first = GetWord(...); second = GetWord(...)");
    ASSERT_TRUE(SaveHookData());
    EXPECT_EQ(GlobalInt("saved_live"), 1);
    Run("kept_live = IsSaveStream(kept)");
    // Once FireOnSave has returned, the kept handle is no longer live.
    EXPECT_EQ(GlobalString("kept_live"), "(nil)");

    uint32_t after = 0;
    // Both words are read back in order, and the end tag follows them.
    EXPECT_TRUE(LoadHookData(&after));
    EXPECT_EQ(after, kEndTag);
    EXPECT_EQ(GlobalInt("loaded_live"), 1);
    EXPECT_EQ(GlobalInt("first"), -5);
    EXPECT_EQ(GlobalInt("second"), 77);
}

// The chunk is skipped whole whatever the hook reads; reading past its end
// is a short read that fails the whole load.
TEST_F(HookChunkTest, OnLoadReadsOnlyItsChunk) {
    DefineHook("onsave", "PutWord(..., 1); PutWord(..., 2)");
    ASSERT_TRUE(SaveHookData());
    // The hook reads only one of the two words, yet the end tag still follows, so the second word
    // was skipped.
    DefineHook("onload", "first = GetWord(...)");
    uint32_t after = 0;
    EXPECT_TRUE(LoadHookData(&after));
    EXPECT_EQ(after, kEndTag);
    EXPECT_EQ(GlobalInt("first"), 1);

    // The third read runs past the chunk, so the load fails and third is never set.
    DefineHook("onload", "GetWord(...); GetWord(...); third = GetWord(...)");
    EXPECT_FALSE(LoadHookData());
    EXPECT_EQ(GlobalInt("third"), 0);
}

// The chunk's own header is data too: a stream that ends before it holds no
// chunk to hand to "onload".
TEST_F(HookChunkTest, OnLoadFailsOnAStreamThatEndsBeforeTheChunk) {
    DefineHook("onload", "loaded = 1");
    // Two zero bytes are too few for the chunk's header, so the stream fails before any hook runs.
    const harness::ScratchFile file(std::string(2, '\0'));
    PACKFILE* in = pack_fopen(file.path(), F_READ);
    ASSERT_NE(in, nullptr);
    {
        LoadStream stream(in);
        object_->FireOnLoad(stream);
        EXPECT_FALSE(stream.ok());
    }
    pack_fclose(in);
    EXPECT_EQ(GlobalString("loaded"), "(nil)");
}

// A save that has already failed gives its hooks nothing to write into.
TEST_F(HookChunkTest, AFailedStreamFiresNoHook) {
    DefineHook("onsave", "fired = 1");
    PACKFILE* out = pack_fopen(file_.path(), F_WRITE);
    ASSERT_NE(out, nullptr);
    {
        SaveStream stream(out);
        // Once the stream has been failed, FireOnSave does not call the hook.
        stream.Fail();
        object_->FireOnSave(stream);
    }
    pack_fclose(out);
    EXPECT_EQ(GlobalString("fired"), "(nil)");
}

}  // namespace
