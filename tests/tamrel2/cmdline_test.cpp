/*
 * Checks ParseCommandLine against a table of argument lists and then on the version switch. Each
 * case puts the program name in front, parses, and compares the action, exit status, message and
 * fatal flag. A switch may start with "-" or "/", and may use its long form. Help stops at once:
 * in "-q /h -x" the unknown "-x" is never reported, though the earlier "-q" still sets quiet. An
 * unknown switch or a missing argument gives a non-fatal message with status 1. A bad depth,
 * whether unsupported (12), not a number or too large for an int, gives a fatal message.
 */
#include "tamrel2/cmdline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One expected outcome per argument list. quiet and depth are only compared when the action is
// kRun, so exit cases leave them at false and 0.
struct Case {
    std::vector<const char*> args;
    CommandLine::Action action;
    int status;
    std::string message;
    bool fatal;
    bool quiet;
    int depth;
};

TEST(CommandLineTest, Switches) {
    const std::string usage = UsageText();
    const Case cases[] = {
        {{}, CommandLine::Action::kRun, 0, "", false, false, 0},
        {{"-q"}, CommandLine::Action::kRun, 0, "", false, true, 0},
        {{"/q", "-c", "32"}, CommandLine::Action::kRun, 0, "", false, true, 32},
        {{"-c", "8"}, CommandLine::Action::kRun, 0, "", false, false, 8},
        {{"-quiet", "-colors", "15"}, CommandLine::Action::kRun, 0, "", false, true, 15},
        {{"-h"}, CommandLine::Action::kExit, 0, usage, false, false, 0},
        {{"-help"}, CommandLine::Action::kExit, 0, usage, false, false, 0},
        {{"-q", "/h", "-x"}, CommandLine::Action::kExit, 0, usage, false, true, 0},
        {{"-x"}, CommandLine::Action::kExit, 1, "Error: -x is not a valid switch\n", false, false, 0},
        {{"foo"}, CommandLine::Action::kExit, 1, "Error: foo is not a valid switch\n", false, false, 0},
        {{"-"}, CommandLine::Action::kExit, 1, "Error: - is not a valid switch\n", false, false, 0},
        {{"-c"}, CommandLine::Action::kExit, 1, "Error: -c needs an argument\n", false, false, 0},
        {{"-c", "12"}, CommandLine::Action::kExit, 1, "Valid color depthes are 8, 15, 16, 24, 32", true, false, 0},
        {{"-c", "abc"}, CommandLine::Action::kExit, 1, "Valid color depthes are 8, 15, 16, 24, 32", true, false, 0},
        {{"-c", "99999999999999999999"}, CommandLine::Action::kExit, 1,
         "Valid color depthes are 8, 15, 16, 24, 32", true, false, 0},
    };
    for (const Case& c : cases) {
        // The parser reads argv[0] as the program name, so each case's switches start at index 1.
        std::vector<const char*> argv = {"tamrel2"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        std::string trace;
        // Joins the case's arguments, for example "-c 12 ", so that a failing expectation names
        // the case that failed.
        for (const char* a : c.args) trace += std::string(a) + " ";
        SCOPED_TRACE(trace);
        const CommandLine r = ParseCommandLine(static_cast<int>(argv.size()), argv.data());
        EXPECT_EQ(r.action, c.action);
        EXPECT_EQ(r.exit_status, c.status);
        EXPECT_EQ(r.message, c.message);
        EXPECT_EQ(r.message_is_fatal, c.fatal);
        // Only a run result gives quiet and forced_depth a meaning, so they are not checked for
        // exit cases.
        if (c.action == CommandLine::Action::kRun) {
            EXPECT_EQ(r.quiet, c.quiet);
            EXPECT_EQ(r.forced_depth, c.depth);
        }
    }
}

// The -v switch exits with status 0, and its message must name the game and both linked libraries.
TEST(CommandLineTest, VersionNamesTheLibrariesActuallyLinked) {
    const char* argv[] = {"tamrel2", "-v"};
    const CommandLine r = ParseCommandLine(2, argv);
    EXPECT_EQ(r.action, CommandLine::Action::kExit);
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_NE(r.message.find("Tamrel II"), std::string::npos);
    EXPECT_NE(r.message.find("Allegro 4.4"), std::string::npos);
    EXPECT_NE(r.message.find("Lua 5.4"), std::string::npos);
}

}  // namespace
