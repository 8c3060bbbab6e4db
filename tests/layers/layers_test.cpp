// Every source file includes only headers of its own layer or of the layers
// below it. The link checks catch upward calls; this catches the upward
// includes that a header-only use would slip past them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::set<std::string> kScriptRuntime = {"luastate", "luabind", "luaargs", "luachunks", "luanames"};

// Layers from the lowest; a file may include from its own rank and below.
enum Rank { kSupport, kMafHtml, kRuntime, kCore, kWidgets, kGameWidgets, kApi, kProgram };

// The layer of a path relative to src/, e.g. "maf/sprite.h" or "game.cpp".
Rank LayerOf(const fs::path& relative) {
    const std::string dir = relative.has_parent_path() ? relative.begin()->string() : "";
    const std::string stem = relative.stem().string();
    if (dir == "support") return kSupport;
    if (dir == "maf" || dir == "html") return kMafHtml;
    if (dir == "lua") return kScriptRuntime.count(stem) ? kRuntime : kApi;
    if (dir == "widgets" || dir == "dialogs") return kWidgets;
    if (dir == "t2wdgts" || dir == "t2dlgs") return kGameWidgets;
    if (dir == "tamrel2" || (dir.empty() && stem == "init")) return kProgram;
    return kCore;
}

// maf and html are one rank but do not use each other.
bool MayInclude(const fs::path& from, const fs::path& header) {
    const Rank a = LayerOf(from), b = LayerOf(header);
    if (a == kMafHtml && b == kMafHtml) return *from.begin() == *header.begin();
    return b <= a;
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

TEST(LayerTest, RanksFollowTheDirectories) {
    EXPECT_EQ(LayerOf("support/persistent.h"), kSupport);
    EXPECT_EQ(LayerOf("lua/luastate.cpp"), kRuntime);
    EXPECT_EQ(LayerOf("lua/luaexts.cpp"), kApi);
    EXPECT_EQ(LayerOf("game.cpp"), kCore);
    EXPECT_EQ(LayerOf("init.cpp"), kProgram);
    EXPECT_FALSE(MayInclude("support/options.cpp", "game.h"));
    EXPECT_FALSE(MayInclude("lua/luaargs.h", "scripted.h"));
    EXPECT_FALSE(MayInclude("maf/sprite.cpp", "html/html.h"));
    EXPECT_TRUE(MayInclude("game.cpp", "lua/luastate.h"));
    EXPECT_FALSE(MayInclude("game.cpp", "lua/luaexts.h"));
}

TEST(LayerTest, NoSourceIncludesAHigherLayer) {
    const fs::path src = fs::path(TAMREL_SOURCE_DIR) / "src";
    int checked = 0;
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        const fs::path ext = entry.path().extension();
        if (ext != ".cpp" && ext != ".h") continue;
        const fs::path relative = fs::relative(entry.path(), src);
        for (const std::string& header : ProjectIncludes(entry.path())) {
            if (!fs::exists(src / header)) continue;  // a header of the tools or tests
            EXPECT_TRUE(MayInclude(relative, header)) << relative << " includes " << header;
        }
        ++checked;
    }
    EXPECT_GT(checked, 50);
}

}  // namespace
