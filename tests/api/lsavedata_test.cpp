// SaveData and LoadData from scripts, through the stream handle a hook is
// handed: values back in order and kind, refused values writing nothing, and
// damaged records raising the error.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "api/luaexts.h"
#include "harness/headless.h"
#include "harness/scratchfile.h"
#include "script/luabind.h"
#include "script/luastate.h"
#include "script/scriptdata.h"
#include "support/persistent.h"
#include "support/wholefile.h"

namespace {

// Each test gets a fresh script state with the extensions registered and one scratch file.
// RunSaving and RunLoading each reopen that file, so a load reads what the latest save left,
// starting from the beginning.
class SavedDataFunctionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        harness::InstallHeadless();
        L = OpenScriptState();
        ASSERT_NE(L, nullptr);
        RegisterLuaExtensions(L);
    }
    void TearDown() override { CloseScriptState(L); }

    // Runs `text` with the global `stream` a live handle of a save stream on
    // the scratch file; the script's error, or "" when it ran.
    std::string RunSaving(const std::string& text) {
        // Reopened for writing on every call, so each save stands alone. The FileSize checks after
        // refused calls depend on the file holding only what that one script wrote.
        PACKFILE* out = pack_fopen(file_.path(), F_WRITE);
        EXPECT_NE(out, nullptr);
        std::string error;
        {
            // The block ends the stream and its handle before pack_fclose, so the stream is done
            // with the file before it closes. A script that copied the handle into another global
            // finds it dead afterwards.
            SaveStream stream(out);
            const ScopedHandle handle(&stream, HandleKind::kSaveStream);
            // Scripts get the bare pointer; whether it names a live stream of the right kind is
            // decided through the ScopedHandle registration, not by the value itself.
            lua_pushlightuserdata(L, &stream);
            lua_setglobal(L, "stream");
            RunScriptText(L, text, "=test", &error);
            // Checked even when the script failed: a refused SaveData must leave the stream
            // without an error.
            EXPECT_TRUE(stream.ok());
        }
        pack_fclose(out);
        return error;
    }
    // The same with a load stream on the scratch file.
    std::string RunLoading(const std::string& text) {
        PACKFILE* in = pack_fopen(file_.path(), F_READ);
        EXPECT_NE(in, nullptr);
        std::string error;
        {
            LoadStream stream(in);
            // Load streams are registered under the same kind as save streams, so telling the two
            // apart falls to SaveData and LoadData themselves.
            const ScopedHandle handle(&stream, HandleKind::kSaveStream);
            lua_pushlightuserdata(L, &stream);
            lua_setglobal(L, "stream");
            // No ok() check here, since the damaged-record tests expect the read to fail.
            RunScriptText(L, text, "=test", &error);
        }
        pack_fclose(in);
        return error;
    }
    std::string Eval(const std::string& expression) {
        std::string error;
        EXPECT_TRUE(RunScriptText(L, "result = " + expression, "=eval", &error)) << error;
        lua_getglobal(L, "result");
        // Copied into a std::string before lua_settop, since the returned pointer lives on the Lua
        // stack. nil prints as "nil", and a float would keep its decimal point, as in "2.0".
        std::string value = luaL_tolstring(L, -1, nullptr);
        lua_settop(L, 0);
        return value;
    }
    size_t FileSize() {
        std::vector<uint8_t> bytes;
        EXPECT_EQ(ReadWholeFile(file_.path(), &bytes), WholeFile::kRead);
        return bytes.size();
    }

    lua_State* L = nullptr;
    harness::ScratchFile file_;
};

TEST_F(SavedDataFunctionsTest, ValuesComeBackInOrderAndKind) {
    ASSERT_EQ(RunSaving("SaveData(nil, stream, 7, 'abc', -1, '123', 123, 2.9)"), "");
    ASSERT_EQ(RunLoading("a, b, c, d, e, f, g = LoadData(nil, stream)"), "");
    EXPECT_EQ(Eval("a"), "7");
    EXPECT_EQ(Eval("b"), "abc");
    EXPECT_EQ(Eval("c"), "-1");
    // '123' was saved as a string and 123 as a number, and each keeps its kind even though their
    // texts match.
    EXPECT_EQ(Eval("type(e) .. type(d) .. d"), "numberstring123");
    EXPECT_EQ(Eval("e"), "123");
    // 2.9 comes back as the integer 2, not as "2.9" or "2.0".
    EXPECT_EQ(Eval("f"), "2");
    // Six values were saved, so the seventh target gets nil.
    EXPECT_EQ(Eval("g"), "nil");
}

TEST_F(SavedDataFunctionsTest, NoValuesAndTrailingNilsSaveWhatIsPresent) {
    ASSERT_EQ(RunSaving("SaveData(nil, stream)"), "");
    ASSERT_EQ(RunLoading("count = select('#', LoadData(nil, stream))"), "");
    EXPECT_EQ(Eval("count"), "0");
    ASSERT_EQ(RunSaving("SaveData(nil, stream, 5, nil, nil)"), "");
    ASSERT_EQ(RunLoading("count = select('#', LoadData(nil, stream))"), "");
    // Trailing nils are dropped, so 5, nil, nil saves one value; a nil followed by a value is
    // refused in the next test.
    EXPECT_EQ(Eval("count"), "1");
}

TEST_F(SavedDataFunctionsTest, AValueThatCannotBeSavedWritesNothing) {
    const struct {
        const char* call;
        const char* message;
    } cases[] = {
        {"SaveData(nil, stream, 1, true)", "bad argument #4 to 'SaveData' (number or string expected, got boolean)"},
        {"SaveData(nil, stream, {}, 1)", "bad argument #3 to 'SaveData' (number or string expected, got table)"},
        {"SaveData(nil, stream, 1, nil, 2)", "bad argument #4 to 'SaveData' (number or string expected, got nil)"},
        {"SaveData(nil, stream, 'a\\0b')", "bad argument #3 to 'SaveData' (a string with a zero byte cannot be saved)"},
        {"SaveData(nil, stream, 0/0)", "bad argument #3 to 'SaveData' (number has no integer representation)"},
        {"SaveData(nil, 5, 1)", "bad argument #2 to 'SaveData' (handle expected, got number)"},
    };
    // Argument numbers count from 3 because the first two are nil and the stream. In `1, true` the
    // call fails on #4 after #3 was accepted, yet the file must stay empty, so every value is
    // checked before anything is written.
    for (const auto& c : cases) {
        EXPECT_NE(RunSaving(c.call).find(c.message), std::string::npos) << c.call;
        EXPECT_EQ(FileSize(), 0u) << c.call;
    }
}

TEST_F(SavedDataFunctionsTest, StreamsAreTakenOnlyLiveAndTheRightWay) {
    // `kept` still holds the same pointer after RunSaving has ended its handle.
    ASSERT_EQ(RunSaving("SaveData(nil, stream, 1) kept = stream"), "");
    EXPECT_NE(RunLoading("SaveData(nil, stream, 1)").find("not a save stream"), std::string::npos);
    EXPECT_NE(RunSaving("LoadData(nil, stream)").find("not a load stream"), std::string::npos);
    std::string error;
    // Run directly, since this call needs no freshly registered stream.
    EXPECT_FALSE(RunScriptText(L, "LoadData(nil, kept)", "=test", &error));
    EXPECT_NE(error.find("handle is not live"), std::string::npos) << error;
}

TEST_F(SavedDataFunctionsTest, ADamagedRecordRaisesTheReadError) {
    ASSERT_EQ(RunSaving("SaveData(nil, stream, 1)"), "");
    // One record saved, two read: the second finds no start marker.
    EXPECT_NE(RunLoading("LoadData(nil, stream) LoadData(nil, stream)").find("Error reading file"),
              std::string::npos);
    // A fresh load reopens the file at its start, so the single record reads.
    EXPECT_EQ(RunLoading("x = LoadData(nil, stream)"), "");
    EXPECT_EQ(Eval("x"), "1");
    // Saving an empty script leaves no record at all, so even the first read fails.
    ASSERT_EQ(RunSaving(""), "");
    EXPECT_NE(RunLoading("LoadData(nil, stream)").find("Error reading file"), std::string::npos);
}

// The record of 7, "abc", -1 written by hand with the string's checksum
// off by one: the string reads as nil, and 7 and -1 still come back.
TEST_F(SavedDataFunctionsTest, AStringWhoseChecksumDoesNotMatchReadsAsNil) {
    PACKFILE* out = pack_fopen(file_.path(), F_WRITE);
    ASSERT_NE(out, nullptr);
    {
        SaveStream stream(out);
        // The start marker is written ahead of the packed chunk, not inside it.
        stream.Save32(kScriptDataStart);
        SavePackedChunk(stream, [](SaveStream& chunk) {
            // The length 4 takes in the literal's terminating zero.
            const uint32_t checksum = StringChecksum(reinterpret_cast<const unsigned char*>("abc"), 4);
            // Adding one guarantees a mismatch, wrapping around if the checksum is the largest
            // value.
            for (uint32_t word : {3u, 0u, 7u, 1u, 4u, 0x61626300u, checksum + 1, 0u, 0xFFFFFFFFu, kScriptDataEnd})
                chunk.Save32(word);
        });
        EXPECT_TRUE(stream.ok());
    }
    pack_fclose(out);
    // The bad string still fills its slot: three values come back, not two.
    ASSERT_EQ(RunLoading("count = select('#', LoadData(nil, stream))"), "");
    EXPECT_EQ(Eval("count"), "3");
    ASSERT_EQ(RunLoading("a, b, c = LoadData(nil, stream)"), "");
    EXPECT_EQ(Eval("a"), "7");
    EXPECT_EQ(Eval("b"), "nil");
    EXPECT_EQ(Eval("c"), "-1");
}

}  // namespace
