/*
 * Tests that a HostScope installs a Host for as long as it lives and then puts back the one it
 * replaced, that HostWith changes a single field of the installed host, and that ReportScriptError
 * reaches the installed host's show_script_error only while that scope lasts. Shown collects what
 * RecordError receives, and the script error test clears it before use. Ending an outer scope
 * while an inner one is still installed is expected to end the process.
 */
#include "host/host.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "host/dialog.h"
#include "host/screenseam.h"
#include "message_fakes.h"
#include "script/luastate.h"

namespace {

// A function-local static lets RecordError, a plain function with no captures, reach the list; it
// outlives each test, so a test that reads it clears it first.
std::vector<std::string>& Shown() {
    static std::vector<std::string> shown;
    return shown;
}

void RecordError(const std::string& message) { Shown().push_back(message); }

TEST(HostTest, AScopeInstallsItsHostAndPutsBackThePreviousOne) {
    // Every later check compares against this null starting state, so a test that left a scope
    // open would break the restore checks here.
    ASSERT_EQ(TheHost().dialogs, nullptr) << "no test leaves a host behind";
    message_fakes::RecordingDialogs outer_dialogs, inner_dialogs;
    {
        HostScope outer(HostWith<GameDialogs*>(&Host::dialogs, &outer_dialogs));
        EXPECT_EQ(GetGameDialogs(), &outer_dialogs);
        {
            HostScope inner(HostWith<GameDialogs*>(&Host::dialogs, &inner_dialogs));
            EXPECT_EQ(GetGameDialogs(), &inner_dialogs);
        }
        EXPECT_EQ(GetGameDialogs(), &outer_dialogs);
    }
    EXPECT_EQ(GetGameDialogs(), nullptr);
}

TEST(HostTest, HostWithChangesOnlyTheOneSeam) {
    message_fakes::RecordingDialogs dialogs;
    HostScope with_dialogs(HostWith<GameDialogs*>(&Host::dialogs, &dialogs));
    HostScope with_errors(HostWith(&Host::show_script_error, RecordError));
    EXPECT_EQ(TheHost().dialogs, &dialogs);
    EXPECT_EQ(TheHost().show_script_error, RecordError);
    // The second HostWith keeps the dialogs set by the first, so HostWith starts from the
    // installed host and replaces one field; the screen seam, set by neither, stays null.
    EXPECT_EQ(CurrentGameScreen(), nullptr);
}

// The script runtime below the core shows its errors where the host says,
// and only while that host is installed.
TEST(HostTest, ScriptErrorsAreShownWhereTheInstalledHostSays) {
    Shown().clear();
    {
        HostScope with_errors(HostWith(&Host::show_script_error, RecordError));
        ReportScriptError("chunk 1: broken");
    }
    // No scope sets show_script_error here, so this message is expected to reach no recorder and
    // the list holds only the first.
    ReportScriptError("chunk 2: unseen");
    EXPECT_EQ(Shown(), std::vector<std::string>{"chunk 1: broken"});
}

// The outer scope ends while the inner one is still installed; the death test expects exit code 1
// and an error line matching "src/host (N): Unexpected error".
TEST(HostDeathTest, EndingAScopeUnderALaterOneIsFatal) {
    EXPECT_EXIT(
        {
            std::optional<HostScope> outer;
            outer.emplace(Host{});
            HostScope inner(Host{});
            outer.reset();
        },
        ::testing::ExitedWithCode(1), "src/host \\([0-9]+\\): Unexpected error");
}

}  // namespace
