// Every source file includes only headers of its own layer or of the layers
// below it. The link checks catch upward calls; this catches the upward
// includes that a header-only use would slip past them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The layers, each a library of src/CMakeLists.txt.
enum Layer { kSupport, kMaf, kHtml, kRuntime, kCore, kWidgets, kGameWidgets, kApi, kProgram, kUnknown };

// The layer of a path relative to src/, e.g. "maf/sprite.h" or "chars/char.h",
// read from its folder alone.
Layer LayerOf(const fs::path& relative) {
    static const std::map<std::string, Layer> kFolders = {
        {"support", kSupport}, {"maf", kMaf},          {"html", kHtml},         {"script", kRuntime},
        {"host", kCore},       {"world", kCore},       {"sound", kCore},        {"map", kCore},
        {"items", kCore},      {"chars", kCore},       {"game", kCore},         {"widgets", kWidgets},
        {"dialogs", kWidgets}, {"t2wdgts", kGameWidgets}, {"t2dlgs", kGameWidgets}, {"api", kApi},
        {"tamrel2", kProgram}};
    if (!relative.has_parent_path()) return kUnknown;
    const auto found = kFolders.find(relative.begin()->string());
    return found == kFolders.end() ? kUnknown : found->second;
}

// The layers each one builds on, as it links them: not a single ladder, since
// maf and html do not use each other, and neither do the core and the
// widgets, which only the game's widgets join.
const std::set<Layer>& LayersBelow(Layer layer) {
    static const std::map<Layer, std::set<Layer>> kBelow = {
        {kSupport, {}},
        {kMaf, {kSupport}},
        {kHtml, {kSupport}},
        {kRuntime, {kSupport}},
        {kCore, {kSupport, kMaf, kHtml, kRuntime}},
        {kWidgets, {kSupport, kMaf, kHtml}},
        {kGameWidgets, {kSupport, kMaf, kHtml, kRuntime, kCore, kWidgets}},
        {kApi, {kSupport, kMaf, kHtml, kRuntime, kCore, kWidgets, kGameWidgets}},
        {kProgram, {kSupport, kMaf, kHtml, kRuntime, kCore, kWidgets, kGameWidgets, kApi}},
        {kUnknown, {}}};
    return kBelow.at(layer);
}

bool MayInclude(const fs::path& from, const fs::path& header) {
    const Layer a = LayerOf(from), b = LayerOf(header);
    return a == b || LayersBelow(a).count(b) > 0;
}

std::vector<std::string> ProjectIncludes(const fs::path& file) {
    static const std::regex kInclude(R"(^\s*#\s*include\s*"([^"]+)\")");
    std::vector<std::string> found;
    std::ifstream in(file);
    std::string line;
    std::smatch match;
    while (std::getline(in, line))
        if (std::regex_search(line, match, kInclude)) found.push_back(match[1]);
    return found;
}

TEST(LayerTest, LayersFollowTheDirectories) {
    EXPECT_EQ(LayerOf("support/persistent.h"), kSupport);
    EXPECT_EQ(LayerOf("script/luastate.cpp"), kRuntime);
    EXPECT_EQ(LayerOf("api/luaexts.cpp"), kApi);
    EXPECT_EQ(LayerOf("game/game.cpp"), kCore);
    EXPECT_EQ(LayerOf("tamrel2/init.cpp"), kProgram);
    EXPECT_EQ(LayerOf("game.cpp"), kUnknown);
    EXPECT_EQ(LayerOf("newfolder/thing.h"), kUnknown);
    EXPECT_FALSE(MayInclude("support/options.cpp", "game/game.h"));
    EXPECT_FALSE(MayInclude("script/luaargs.h", "world/scripted.h"));
    EXPECT_FALSE(MayInclude("maf/sprite.cpp", "html/html.h"));
    EXPECT_TRUE(MayInclude("game/game.cpp", "script/luastate.h"));
    EXPECT_FALSE(MayInclude("game/game.cpp", "api/luaexts.h"));
    EXPECT_FALSE(MayInclude("chars/char.cpp", "t2wdgts/mapview.h"));
    EXPECT_FALSE(MayInclude("widgets/widget.cpp", "game/game.h"));
    EXPECT_FALSE(MayInclude("dialogs/modaldlg.h", "host/dialog.h"));
    EXPECT_FALSE(MayInclude("host/dialog.h", "dialogs/modaldlg.h"));
    EXPECT_FALSE(MayInclude("widgets/dialog.cpp", "script/luastate.h"));
    EXPECT_TRUE(MayInclude("t2dlgs/maindlg.cpp", "widgets/dialog.h"));
    EXPECT_TRUE(MayInclude("t2dlgs/maindlg.cpp", "host/host.h"));
    EXPECT_TRUE(MayInclude("dialogs/htmldlg.cpp", "html/html.h"));
}

TEST(LayerTest, NoSourceIncludesAHigherLayer) {
    const fs::path src = fs::path(TAMREL_SOURCE_DIR) / "src";
    int checked = 0;
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        const fs::path ext = entry.path().extension();
        if (ext != ".cpp" && ext != ".h") continue;
        const fs::path relative = fs::relative(entry.path(), src);
        // Every file lives in the folder of its layer; a new folder is given its layer above.
        EXPECT_NE(LayerOf(relative), kUnknown) << relative << " lies in no layer's folder";
        for (const std::string& header : ProjectIncludes(entry.path())) {
            if (!fs::exists(src / header)) continue;  // a header of the tools or tests
            EXPECT_TRUE(MayInclude(relative, header)) << relative << " includes " << header;
        }
        ++checked;
    }
    EXPECT_GT(checked, 50);
}

// The core's folders stand in floors, lowest first. Some includes still run
// up a floor; how many each pair of folders has may shrink but not grow.
// When one goes, lower its number here (tools/layout/draw_layout.py lists
// them); a new one is a seam to make, not a number to raise.
const std::vector<std::string> kCoreFloors = {"host", "world", "sound", "map", "items", "chars", "game"};
const std::map<std::pair<std::string, std::string>, int> kUpwardIncludesLeft = {
    {{"host", "world"}, 2}, {{"host", "items"}, 1}, {{"host", "game"}, 1},  {{"world", "game"}, 3},
    {{"map", "items"}, 2},  {{"map", "chars"}, 4},  {{"map", "game"}, 4},   {{"items", "chars"}, 4},
    {{"items", "game"}, 5}, {{"chars", "game"}, 16}};

int CoreFloorOf(const fs::path& relative) {
    const auto found = std::find(kCoreFloors.begin(), kCoreFloors.end(), relative.begin()->string());
    return found == kCoreFloors.end() ? -1 : static_cast<int>(found - kCoreFloors.begin());
}

TEST(LayerTest, IncludesUpTheCoresFloorsDoNotGrow) {
    const fs::path src = fs::path(TAMREL_SOURCE_DIR) / "src";
    std::map<std::pair<std::string, std::string>, std::vector<std::string>> upward;
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        const fs::path ext = entry.path().extension();
        if (ext != ".cpp" && ext != ".h") continue;
        const fs::path relative = fs::relative(entry.path(), src);
        const int floor = CoreFloorOf(relative);
        if (floor < 0) continue;
        for (const std::string& header : ProjectIncludes(entry.path())) {
            const int to = CoreFloorOf(header);
            if (to > floor)
                upward[{kCoreFloors[static_cast<size_t>(floor)], kCoreFloors[static_cast<size_t>(to)]}].push_back(
                    relative.string() + " includes " + header);
        }
    }
    for (const auto& [folders, includes] : upward) {
        const auto left = kUpwardIncludesLeft.find(folders);
        const int allowed = left == kUpwardIncludesLeft.end() ? 0 : left->second;
        std::string listed;
        for (const std::string& include : includes) listed += "\n  " + include;
        EXPECT_LE(static_cast<int>(includes.size()), allowed)
            << folders.first << "/ includes from " << folders.second << "/, a higher floor:" << listed;
    }
    EXPECT_TRUE(upward.count({"chars", "game"})) << "the folders were not read";
}

// The script functions fetch the running game (api/); a world object uses
// the game it was made for. The files below still fetch it: the main
// loop, which asks which game runs, and world units not yet handed theirs;
// how often each does may shrink but not grow, and a file not listed may
// not start. (A declaration or definition of it is no call.)
const std::map<std::string, int> kCurrentGameCallsLeft = {
    {"chars/party.cpp", 1},      {"game/cellworld.cpp", 1}, {"map/worldmap.cpp", 1},
    {"tamrel2/mainloop.cpp", 1}, {"world/playrmsg.cpp", 1}};

int CurrentGameCalls(const fs::path& file) {
    static const std::regex kCall(R"(\bCurrentGame\(\))");
    static const std::regex kDeclaration(R"(^\s*Game\*\s+CurrentGame\(\))");
    std::ifstream in(file);
    std::string line;
    int calls = 0;
    while (std::getline(in, line)) {
        if (std::regex_search(line, kDeclaration)) continue;
        const std::sregex_iterator first(line.begin(), line.end(), kCall), end;
        calls += static_cast<int>(std::distance(first, end));
    }
    return calls;
}

TEST(LayerTest, OnlyScriptFunctionsAndTheListedFilesFetchTheCurrentGame) {
    const fs::path src = fs::path(TAMREL_SOURCE_DIR) / "src";
    int api_calls = 0;
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        const fs::path ext = entry.path().extension();
        if (ext != ".cpp" && ext != ".h") continue;
        const fs::path relative = fs::relative(entry.path(), src);
        const int calls = CurrentGameCalls(entry.path());
        if (relative.begin()->string() == "api") {
            api_calls += calls;
            continue;
        }
        const auto left = kCurrentGameCallsLeft.find(relative.generic_string());
        const int allowed = left == kCurrentGameCallsLeft.end() ? 0 : left->second;
        EXPECT_LE(calls, allowed) << relative << " fetches the current game " << calls
                                  << " times; hand it the game it works for instead";
    }
    EXPECT_GT(api_calls, 0) << "the sources were not read";
}

}  // namespace
