// Each data file of the demonstration damaged in each way a disk or a
// careless copy damages it, and the character database with one byte of a
// starting count damaged: the program, started and asked for a new game,
// ends within seconds with one message that names the file, and status 1;
// never a signal, never a hang.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <vector>

#include "e2e/harness.h"
#include "e2e/startquestion.h"

namespace fs = std::filesystem;

namespace {

enum class Damage { kCut, kEmptied, kFlipped, kDirectory, kFifo, kMissing, kStartingCount };

const char* Name(Damage damage) {
    switch (damage) {
        case Damage::kCut: return "cut to two thirds";
        case Damage::kEmptied: return "emptied";
        case Damage::kFlipped: return "bytes flipped";
        case Damage::kDirectory: return "a directory";
        case Damage::kFifo: return "a FIFO";
        case Damage::kMissing: return "missing";
        case Damage::kStartingCount: return "a starting count's high byte set";
    }
    return "";
}

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Every fortieth byte past the first sixteen, so that headers, tables and
// bodies all change.
std::string Flipped(std::string bytes) {
    const size_t step = std::max<size_t>(1, bytes.size() / 40);
    for (size_t i = 16; i < bytes.size(); i += step) bytes[i] = static_cast<char>(bytes[i] ^ 0xA5);
    return bytes;
}

// The character database made again by the project's own converter, with
// the first hero's five torches made 0x920005 by one byte: what a new game
// reads of it is whole but for that byte.
std::string CharactersWithADamagedCount() {
    e2e::Sandbox scratch;
    const fs::path sources = fs::path(scratch.dir()) / "records";
    fs::copy(fs::path(TAMREL_SOURCE_DIR) / "data" / "records", sources);
    std::string characters = ReadAll(sources / "characters.json");
    const std::string torches = "\"count\": \"5\"";
    const size_t at = characters.find(torches);
    if (at == std::string::npos) return "";
    characters.replace(at, torches.size(), "\"count\": \"" + std::to_string(0x920005) + "\"");
    WriteAll(sources / "characters.json", characters);
    const std::string convert = std::string(TAMREL_BUILD_DIR) + "/tools/recordconv '" + sources.string() + "' '" +
                                scratch.dir() + "' >/dev/null 2>&1";
    if (std::system(convert.c_str()) != 0) return "";
    return ReadAll(fs::path(scratch.dir()) / "chars.dat");
}

void Apply(Damage damage, const fs::path& file) {
    const std::string bytes = ReadAll(file);
    switch (damage) {
        case Damage::kCut: WriteAll(file, bytes.substr(0, bytes.size() * 2 / 3)); break;
        case Damage::kEmptied: WriteAll(file, ""); break;
        case Damage::kFlipped: WriteAll(file, Flipped(bytes)); break;
        case Damage::kDirectory: fs::remove(file); fs::create_directory(file); break;
        case Damage::kFifo: fs::remove(file); mkfifo(file.c_str(), 0600); break;
        case Damage::kMissing: fs::remove(file); break;
        case Damage::kStartingCount: WriteAll(file, CharactersWithADamagedCount()); break;
    }
}

// The window takes the keys once clicked; Return is New game.
void AskForANewGame(const std::string& display) {
    int x = 0, y = 0;
    const std::string shot = ::testing::TempDir() + "report-question" + std::to_string(getpid()) + "-" +
                             display.substr(display.find(':') + 1) + ".xwd";
    const bool answered = e2e::AnswerReportQuestion(display, shot, &x, &y);
    std::remove(shot.c_str());
    if (answered) e2e::SendKeys(display, "Return");
}

struct Case {
    std::string file;
    Damage damage;
};

struct Outcome {
    Case c;
    e2e::RunResult run;
};

// The lines of standard error that are fatal messages.
int ErrorLines(const std::string& err) {
    int lines = err.rfind("Error: ", 0) == 0 ? 1 : 0;
    for (size_t at = err.find("\nError: "); at != std::string::npos; at = err.find("\nError: ", at + 1)) ++lines;
    return lines;
}

// One X server per worker, each running its share of the cases in turn.
std::vector<Outcome> RunShare(const std::vector<Case>& cases, size_t first, size_t stride, const fs::path& data) {
    std::vector<Outcome> outcomes;
    e2e::XServer server;
    for (size_t i = first; i < cases.size(); i += stride) {
        const Case& c = cases[i];
        e2e::Sandbox sandbox;
        for (const fs::directory_entry& entry : fs::directory_iterator(data))
            fs::copy(entry.path(), fs::path(sandbox.dir()) / entry.path().filename(), fs::copy_options::recursive);
        // The tips are read only when they are shown at start.
        sandbox.WriteWindowedConfig(0, c.file.rfind("tips.", 0) == 0);
        Apply(c.damage, fs::path(sandbox.dir()) / c.file);
        outcomes.push_back({c, sandbox.Run({}, server.display(), 20.0, AskForANewGame)});
    }
    return outcomes;
}

TEST(DamagedDataTest, EachDamagedFileEndsTheProgramWithOneMessageNamingIt) {
    e2e::Sandbox made;
    ASSERT_TRUE(made.MakeDemonstrationData());
    const fs::path data = made.dir();
    fs::remove(data / "tamrel2.cfg");

    // What start-up and a new game read.
    const char* files[] = {"font.tpk",    "widgets.tpk", "misc.tpk",     "chars.tpk",   "floors.tpk",
                           "fringes.tpk", "objs.tpk",    "maps.tpk",     "lscripts.tpk", "objs.dat",
                           "objs.idx",    "dmis.dat",    "dmis.idx",     "spells.idx",  "spells.dat",
                           "spellsa.dat", "potions.idx", "potions.dat"};
    std::vector<Case> cases;
    for (const char* file : files)
        for (Damage damage : {Damage::kCut, Damage::kEmptied, Damage::kFlipped, Damage::kDirectory, Damage::kFifo,
                              Damage::kMissing})
            // What a new game reads of the miscellaneous sprites, and of the
            // fixtures (the town's, not the cave's), lies in the first two
            // thirds of the file: cut there, nothing is missed.
            if ((std::string(file) != "misc.tpk" && std::string(file) != "dmis.dat") || damage != Damage::kCut)
                cases.push_back({file, damage});
    cases.push_back({"chars.dat", Damage::kStartingCount});
    // Tips that cannot be read end the program; an index too short to hold
    // a tip only leaves the tip of the day out, and a page that is damaged
    // shows as it is.
    for (const char* file : {"tips.idx", "tips.dat"})
        for (Damage damage : {Damage::kDirectory, Damage::kFifo, Damage::kMissing}) cases.push_back({file, damage});
    cases.push_back({"tips.dat", Damage::kEmptied});

    constexpr size_t kWorkers = 4;
    std::vector<std::future<std::vector<Outcome>>> workers;
    for (size_t w = 0; w < kWorkers; ++w)
        workers.push_back(std::async(std::launch::async, RunShare, std::cref(cases), w, kWorkers, data));
    for (auto& worker : workers) {
        for (const Outcome& o : worker.get()) {
            SCOPED_TRACE(o.c.file + " " + Name(o.c.damage));
            EXPECT_FALSE(o.run.timed_out) << "still running: " << o.run.err;
            EXPECT_EQ(o.run.signal, 0) << o.run.err;
            EXPECT_EQ(o.run.exit_status, 1) << o.run.err;
            EXPECT_NE(o.run.err.find(o.c.file), std::string::npos) << o.run.err;
            EXPECT_EQ(ErrorLines(o.run.err), 1) << o.run.err;
        }
    }
}

}  // namespace
