// A fight of the demonstration in the real program, with no player: the
// armed party against the two wolves of the meadow, twice with the same seed.
// Both runs end alike to the last byte of their saves; the save taken in the
// middle of the fight loads in place of itself and saves to the same bytes;
// a slain wolf leaves its pelt on the grass.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/harness.h"
#include "e2e/startquestion.h"
#include "e2e/xserver_test.h"

namespace {

const e2e::Sandbox* running_in = nullptr;

void AnswerTheQuestion(const std::string& display) {
    int x = 0, y = 0;
    e2e::AnswerReportQuestion(display, running_in->Path("report-question.xwd"), &x, &y);
}

bool Printed(const std::string& out, const std::string& line) {
    return out.rfind(line + "\n", 0) == 0 || out.find("\n" + line + "\n") != std::string::npos;
}

// The lines that start with `word`, in order.
std::vector<std::string> LinesOf(const std::string& out, const std::string& word) {
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(word + " ", 0) == 0) lines.push_back(line);
    return lines;
}

// The number after `prefix` on its line; -1 when the line is missing.
int NumberAfter(const std::string& out, const std::string& prefix) {
    const auto at = out.find("\n" + prefix);
    return at == std::string::npos ? -1 : std::stoi(out.substr(at + 1 + prefix.size()));
}

// The templates of what the hero holds.
std::set<int> Held(const std::string& out, const std::string& hero) {
    std::set<int> held;
    for (const std::string& line : LinesOf(out, "armed " + hero)) {
        std::istringstream words(line.substr(7 + hero.size()));
        for (int id = 0; words >> id;) held.insert(id);
    }
    return held;
}

using FightTest = e2e::XServerTest;

TEST_F(FightTest, TheSameSeedFightsTheSameFightAndASlainWolfLeavesItsPelt) {
    ASSERT_TRUE(sandbox_.MakeDemonstrationData());
    sandbox_.WriteWindowedConfig();
    running_in = &sandbox_;
    std::vector<std::string> outs;
    for (int run = 0; run < 2; ++run) {
        const e2e::RunResult r = sandbox_.RunProgram(FIGHT_PROBE_BINARY, {"7"}, Display(), 240.0, AnswerTheQuestion);
        ASSERT_FALSE(r.timed_out);
        ASSERT_EQ(r.exit_status, 0) << r.err;
        outs.push_back("\n" + r.out);
    }
    const std::string& out = outs[0];
    EXPECT_EQ(outs[1], out) << "the second run fought another fight";

    // The fighter holds the sword, the archer the bow with its arrows.
    EXPECT_EQ(Held(out, "Bran"), (std::set<int>{0, 9})) << out;
    EXPECT_EQ(Held(out, "Wren"), (std::set<int>{3, 4, 9})) << out;

    // In the middle of the fight: attacks under way and the party's group.
    EXPECT_GT(NumberAfter(out, "fight attacks "), 0) << out;
    EXPECT_GT(NumberAfter(out, "fight groups "), 0) << out;
    EXPECT_TRUE(Printed(out, "fight loaded 0")) << out;
    EXPECT_TRUE(Printed(out, "fight same")) << out;

    // A wolf fell: it left the world, and its pelt lies on the meadow.
    const int standing = NumberAfter(out, "wolves ");
    EXPECT_TRUE(standing == 0 || standing == 1) << out;
    const std::vector<std::string> pelts = LinesOf(out, "pelt");
    EXPECT_FALSE(pelts.empty()) << out;
    EXPECT_FALSE(LinesOf(out, "end").empty()) << out;
}

}  // namespace
