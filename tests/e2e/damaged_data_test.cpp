// Every data file of the demonstration damaged in each way a disk or a
// careless copy damages it, and the character database with one byte of a
// starting count damaged. The program, started and asked for a new game,
// either ends within seconds with one message that names the damaged file,
// and status 1, or, where no reader can tell the damage from data as made,
// plays on as made; never a signal, never a hang, never another file named.
//
// Each row's message and status are recorded as test properties: run with
// --gtest_output=xml:FILE to have the whole table.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "e2e/harness.h"
#include "e2e/openingscene.h"
#include "e2e/screenwait.h"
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

// What a player meets: the program ends naming the file, or plays on.
enum class Expect { kEnds, kPlays };

struct Case {
    std::string file;
    Damage damage;
    Expect expect;
};

// Where no reader can tell the damage from data as made, or the file is one
// the game never reads, the game plays on as made.
const std::set<std::pair<std::string, Damage>> kPlaysOn = {
    // The fixtures' database has one data file; the converter writes the
    // second column's too, empty, and nothing reads it.
    {"dmisa.dat", Damage::kCut},       {"dmisa.dat", Damage::kEmptied}, {"dmisa.dat", Damage::kFlipped},
    {"dmisa.dat", Damage::kDirectory}, {"dmisa.dat", Damage::kFifo},    {"dmisa.dat", Damage::kMissing},
    // The tips' pages are shown as they are, whatever their bytes: the
    // flipped ones show as other letters.
    {"tips.dat", Damage::kFlipped},
};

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

// The program the worker's sandbox runs has ended (it is not reaped until
// the run returns).
bool ProgramEnded() {
    std::ifstream stat("/proc/" + std::to_string(e2e::RunningProgramPid()) + "/stat");
    std::string line;
    std::getline(stat, line);
    const size_t name_end = line.rfind(')');
    return name_end == std::string::npos || name_end + 2 >= line.size() || line[name_end + 2] == 'Z';
}

// What a worker's player does in the run at hand; one per worker thread.
struct Player {
    const e2e::Sandbox* sandbox = nullptr;
    int x = 0, y = 0;
    bool played_on = false;  // reached what a game as made shows
};
thread_local Player player;

// Screenshots until the picture shows what is looked for; false once the
// program has ended or after about twenty seconds.
bool LookUntil(const std::string& display, const e2e::PictureTest& shows) {
    const std::string path = player.sandbox->Path("look.xwd");
    for (int look = 0; look < 100; ++look) {
        if (ProgramEnded()) return false;
        e2e::XwdImage shot;
        if (e2e::ScreenshotInto(display, path, &shot) && shows(shot)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return false;
}

bool WindowShows(const std::string& display) {
    for (int second = 0; second < 30; ++second) {
        if (ProgramEnded()) return false;
        if (e2e::WindowOrigin(display, 640, 480, &player.x, &player.y, 1)) return true;
    }
    return false;
}

// The labels of the tip dialog's Previous and Close buttons, below its
// page, whatever the page shows.
bool IsLabelInk(const e2e::Rgb& c) { return c.r >= 240 && c.g >= 240 && c.b >= 100 && c.b <= 200; }
bool ShowsTheTipDialog(const e2e::XwdImage& shot) {
    return shot.Count(player.x + 140, player.y + 377, 80, 14, IsLabelInk) > 10 &&
           shot.Count(player.x + 420, player.y + 377, 80, 14, IsLabelInk) > 10;
}
constexpr int kCloseX = 460, kCloseY = 384;

// As a player: the window clicked so that it takes the keys, No to the
// report, the tip of the day (when it shows) closed, New game from the
// title menu, and the game played until the villager's greeting. Every step
// waits on the picture and stops as soon as the program has ended.
void PlayANewGame(const std::string& display) {
    const int& x = player.x;
    const int& y = player.y;
    if (!WindowShows(display)) return;
    e2e::Click(display, x + 630, y + 470);
    if (!LookUntil(display, [&](const e2e::XwdImage& shot) { return e2e::ShowsReportQuestion(shot, x, y); })) return;
    e2e::SendKeys(display, "n");
    // The menu's board shows behind the question too: the question must be
    // gone before the menu takes the next key.
    const auto title_menu = [&](const e2e::XwdImage& shot) {
        return e2e::ShowsTheTitleMenu(shot, x, y) && !e2e::ShowsReportQuestion(shot, x, y) &&
               !ShowsTheTipDialog(shot);
    };
    bool tip = false;
    const auto tip_or_menu = [&](const e2e::XwdImage& shot) {
        tip = ShowsTheTipDialog(shot);
        return tip || title_menu(shot);
    };
    if (!LookUntil(display, tip_or_menu)) return;
    if (tip) {
        e2e::Click(display, x + kCloseX, y + kCloseY);
        if (!LookUntil(display, title_menu)) return;
    }
    e2e::SendKeys(display, "n");
    if (!LookUntil(display, [&](const e2e::XwdImage& shot) { return e2e::ShowsTheGreeting(shot, x, y); })) return;
    player.played_on = true;
    // Nothing the program reads on the way was damaged enough to end it:
    // it ends as a signal ends it, with status 0.
    kill(e2e::RunningProgramPid(), SIGTERM);
}

struct Outcome {
    Case c;
    e2e::RunResult run;
    bool played_on;
};

// The lines of standard error that are fatal messages.
std::vector<std::string> ErrorLines(const std::string& err) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < err.size()) {
        const size_t end = std::min(err.find('\n', start), err.size());
        if (err.compare(start, 7, "Error: ") == 0) lines.push_back(err.substr(start, end - start));
        start = end + 1;
    }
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
        const bool tips = c.file.rfind("tips.", 0) == 0;
        sandbox.WriteWindowedConfig(0, tips);
        Apply(c.damage, fs::path(sandbox.dir()) / c.file);
        player = Player{&sandbox};
        // Long enough for a run that plays on through a new game's opening
        // scene on a busy machine: what it catches is a hang.
        const e2e::RunResult run = sandbox.Run({}, server.display(), 120.0, PlayANewGame);
        outcomes.push_back({c, run, player.played_on});
    }
    return outcomes;
}

std::vector<Case> EveryDamageOfEveryFile(const fs::path& data) {
    std::vector<std::string> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(data))
        if (entry.is_regular_file()) files.push_back(entry.path().filename());
    std::sort(files.begin(), files.end());
    std::vector<Case> cases;
    for (const std::string& file : files)
        for (Damage damage : {Damage::kCut, Damage::kEmptied, Damage::kFlipped, Damage::kDirectory, Damage::kFifo,
                              Damage::kMissing})
            cases.push_back({file, damage, kPlaysOn.count({file, damage}) ? Expect::kPlays : Expect::kEnds});
    cases.push_back({"chars.dat", Damage::kStartingCount, Expect::kEnds});
    return cases;
}

TEST(DamagedDataTest, EachDamagedFileEndsTheProgramNamingItOrPlaysOnAsMade) {
    e2e::Sandbox made;
    ASSERT_TRUE(made.MakeDemonstrationData());
    const fs::path data = made.dir();
    fs::remove(data / "tamrel2.cfg");
    const std::vector<Case> cases = EveryDamageOfEveryFile(data);
    ASSERT_GT(cases.size(), 0u);

    constexpr size_t kWorkers = 4;
    std::vector<std::future<std::vector<Outcome>>> workers;
    for (size_t w = 0; w < kWorkers; ++w)
        workers.push_back(std::async(std::launch::async, RunShare, std::cref(cases), w, kWorkers, data));
    for (auto& worker : workers) {
        for (const Outcome& o : worker.get()) {
            const std::string row = o.c.file + ", " + Name(o.c.damage);
            const std::vector<std::string> errors = ErrorLines(o.run.err);
            ::testing::Test::RecordProperty(row, "status " + std::to_string(o.run.exit_status) +
                                                     (o.played_on ? ", played on" : "") + ": " +
                                                     (errors.empty() ? "" : errors.front()));
            SCOPED_TRACE(row);
            EXPECT_FALSE(o.run.timed_out) << "still running: " << o.run.err;
            EXPECT_EQ(o.run.signal, 0) << o.run.err;
            if (o.c.expect == Expect::kPlays) {
                EXPECT_TRUE(o.played_on) << o.run.err;
                EXPECT_EQ(o.run.exit_status, 0) << o.run.err;
                EXPECT_TRUE(errors.empty()) << o.run.err;
                continue;
            }
            EXPECT_EQ(o.run.exit_status, 1) << o.run.err;
            EXPECT_EQ(errors.size(), 1u) << o.run.err;
            if (errors.empty()) continue;
            // The damaged file, and no other data file, is named.
            EXPECT_NE(errors[0].find(" " + o.c.file), std::string::npos) << errors[0];
            for (const Case& other : cases) {
                if (other.file == o.c.file) continue;
                EXPECT_EQ(errors[0].find(" " + other.file), std::string::npos) << errors[0];
            }
        }
    }
}

}  // namespace
