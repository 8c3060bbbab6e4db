// The real program with damaged or hostile configuration files: it reports
// what it refuses on standard error and goes on with start-up within
// seconds (here as far as the missing fonts), leaving the file as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include "e2e/harness.h"
#include "e2e/xserver_test.h"

namespace {

// Start-up takes about a second; a hang or a question on screen runs into
// this.
constexpr double kSeconds = 20.0;

const char kSoundNone[] = "[sound]\ndigi_card = 0\nmidi_card = 0\n\n";

std::string RandomBytes(size_t count) {
    std::mt19937 random(7);
    std::string bytes(count, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    return bytes;
}

struct ConfigCase {
    const char* name;
    std::string config;
    const char* reported;  // a part of the message on standard error
};

using ConfigTest = e2e::XServerTest;

void ExpectWentOnTo(const e2e::RunResult& r, const std::string& what) {
    EXPECT_FALSE(r.timed_out) << "still running after " << kSeconds << " s";
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.signal, 0);
    EXPECT_NE(r.err.find(what), std::string::npos) << r.err.substr(0, 2000);
}

TEST_F(ConfigTest, RefusedValuesAreReportedShortAndStartUpGoesOn) {
    const ConfigCase cases[] = {
        // Every mode fails at this depth, and start-up used to end in the
        // safe-mode question with nothing on standard error.
        {"a depth the dialog does not offer", "[tech_options]\ncolor_depth = 12\n",
         "[tech_options] color_depth = \"12\" is not valid (expected one of 0, 15, 16, 24, 32); keeping 0"},
        {"a hexadecimal number", "[tech_options]\ncolor_depth = 0x10\n", "color_depth = \"0x10\" is not valid"},
        {"a megabyte of digits", "[tech_options]\ncolor_depth = " + std::string(1000000, '9') + "\n",
         "color_depth = \"9999999999999999999999999999999999999999... (1000000 bytes)\" is not valid"},
    };
    for (const ConfigCase& c : cases) {
        SCOPED_TRACE(c.name);
        sandbox_.WriteFile("tamrel2.cfg", kSoundNone + c.config);
        const e2e::RunResult r = sandbox_.Run({"-q"}, Display(), kSeconds);
        ExpectWentOnTo(r, "File not found: font.tpk");
        EXPECT_NE(r.err.find(c.reported), std::string::npos) << r.err.substr(0, 2000);
        EXPECT_LT(r.err.size(), 1000u);
    }
}

// "016" is sixteen, a depth that works: nothing to report.
TEST_F(ConfigTest, NumbersAreDecimal) {
    sandbox_.WriteFile("tamrel2.cfg", std::string(kSoundNone) + "[tech_options]\ncolor_depth = 016\n");
    const e2e::RunResult r = sandbox_.Run({"-q"}, Display(), kSeconds);
    ExpectWentOnTo(r, "File not found: font.tpk");
    EXPECT_EQ(r.err.find("color_depth"), std::string::npos) << r.err;
}

// The library's parser loops forever at full speed on the first of these;
// a binary or random file holds such bytes within a few kilobytes.
TEST_F(ConfigTest, AConfigurationThatIsNotTextIsReportedAndLeftUntouched) {
    const ConfigCase cases[] = {
        {"0xFD and five continuation bytes in a comment",
         std::string(kSoundNone) + "# \xFD\x80\x80\x80\x80\x80\n[tech_options]\ncolor_depth = 12\n",
         "tamrel2.cfg: not a text file (byte 39 is not UTF-8 text); using the default options, "
         "and changes to them will not be saved\n"},
        {"random bytes", RandomBytes(64 * 1024), "tamrel2.cfg: not a text file (byte "},
    };
    for (const ConfigCase& c : cases) {
        SCOPED_TRACE(c.name);
        sandbox_.WriteFile("tamrel2.cfg", c.config);
        const e2e::RunResult r = sandbox_.Run({"-q"}, Display(), kSeconds);
        ExpectWentOnTo(r, "File not found: font.tpk");
        EXPECT_NE(r.err.find(c.reported), std::string::npos) << r.err.substr(0, 2000);
        EXPECT_EQ(r.err.find("color_depth"), std::string::npos) << "the file was read: " << r.err;
        EXPECT_EQ(sandbox_.ReadFile("tamrel2.cfg"), c.config);
    }
}

TEST_F(ConfigTest, AConfigurationThatIsADirectoryIsReported) {
    std::filesystem::remove(sandbox_.Path("tamrel2.cfg"));
    std::filesystem::create_directory(sandbox_.Path("tamrel2.cfg"));
    const e2e::RunResult r = sandbox_.Run({"-q"}, Display(), kSeconds);
    ExpectWentOnTo(r, "File not found: font.tpk");
    EXPECT_NE(r.err.find("tamrel2.cfg: not a regular file; using the default options"), std::string::npos) << r.err;
    EXPECT_TRUE(std::filesystem::is_directory(sandbox_.Path("tamrel2.cfg")));
}

}  // namespace
