// A write the player asked for that failed is told where the player looks:
// in the running game's console, or in a box when no game runs.
#include "t2dlgs/writefail.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "dialogs/basedlgs.h"
#include "harness/boxes.h"
#include "harness/fulldisk.h"
#include "harness/gui.h"
#include "harness/headless.h"
#include "host/host.h"
#include "message_fakes.h"
#include "options_fixture.h"
#include "support/options.h"
#include "widgets/button.h"
#include "widgets/text.h"
#include "world_fakes.h"

namespace {

class WriteFailureInGameTest : public world_fakes::GameTest {
protected:
    void SetUp() override {
        harness::InstallHeadless(16);
        console_host_.emplace(HostWith(&Host::make_console, message_fakes::MakeRecordingConsole));
        GameTest::SetUp();
        message_fakes::ConsoleLog().clear();
    }
    void TearDown() override {
        GameTest::TearDown();
        console_host_.reset();
    }
    std::optional<HostScope> console_host_;
};

TEST_F(WriteFailureInGameTest, TheConsoleTellsIt) {
    ::testing::internal::CaptureStderr();
    ShowWriteFailure("Could not save the screenshot: tamrel2.tga: No space left on device");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Could not save the screenshot: tamrel2.tga: No space left on device\n");
    EXPECT_EQ(message_fakes::TakeShownTexts(),
              std::vector<std::string>{"Could not save the screenshot: tamrel2.tga: No space left on device"});
    EXPECT_EQ(OpenDialogCount(), 0);
}

// The options changed on a full disk, with no game running: one box names
// the file and why, however many settings failed to be written; the next
// look finds nothing more to tell.
TEST(WriteFailureTest, OptionsThatCouldNotBeWrittenAreToldOnceInABox) {
    harness::GuiHarness gui(16);
    options_fixture::ConfigFile config;
    std::vector<std::string> boxes;
    harness::ReadAndCloseBoxByEnter(gui, &boxes);
    {
        const harness::FullDisk full(8);
        Options::SetLighting(0);
        Options::SetPace(2);
    }
    ::testing::internal::CaptureStderr();
    ShowOptionsWriteFailure();
    ShowOptionsWriteFailure();
    const std::string err = ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rfind("Could not save the options: ", 0), 0u) << boxes[0];
    EXPECT_NE(boxes[0].find(".cfg: File too large"), std::string::npos) << boxes[0];
    EXPECT_EQ(err, boxes[0] + "\n");
    EXPECT_EQ(config.Text(), "");
}

}  // namespace
