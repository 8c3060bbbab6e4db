/*
 * Checks a game directory against a manifest of required archive items and reports each mismatch
 * on stderr. ReadManifest parses "ARCHIVE ITEM KIND" lines into Requirements. CheckRequiredItems
 * then opens each archive once to count its entries against its sprite cache's first run-time
 * index, and asks Problem about each item. Problem loads the single item and tests it by kind:
 * palette, bitmap, pattern, sprite, icon or "anim:N". The file manager is set up for the game
 * directory before any loading and torn down after the sprite caches are cleared.
 */
#include "check.h"

#include <allegro.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "world/isosprit.h"
#include "maf/maf.h"
#include "maf/sprite.h"
#include "world/sprmngr.h"
#include "support/dfload.h"
#include "support/filemngr.h"
#include "support/volume.h"

namespace art {

namespace {

struct Requirement {
    std::string archive;
    int32_t item = -1;
    std::string kind;
    std::string where;  // manifest line
};

bool ReadManifest(const std::string& path, std::vector<Requirement>* requirements) {
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "artgen: cannot read %s\n", path.c_str());
        return false;
    }
    std::string line;
    // Numbers lines from 1, so that every message can name its manifest line.
    for (int number = 1; std::getline(in, line); ++number) {
        // Everything after '#' is a comment. A line with no words is skipped.
        const std::string text = line.substr(0, line.find('#'));
        std::istringstream words(text);
        Requirement r;
        if (!(words >> r.archive)) continue;
        r.where = path + ":" + std::to_string(number);
        // A malformed or negative item rejects the whole manifest rather than just skipping that
        // line.
        if (!(words >> r.item >> r.kind) || r.item < 0) {
            std::fprintf(stderr, "%s: expected: ARCHIVE ITEM KIND\n", r.where.c_str());
            return false;
        }
        requirements->push_back(r);
    }
    return true;
}

// The first run-time index of the archive's sprite cache, or -1.
int32_t FirstRunTimeIndex(const std::string& archive) {
    // Matches the manifest's archive name against the archive of each sprite cache. An archive
    // that no cache uses returns -1, and its count is then not limited.
    for (SpriteManager* manager : {&MiscSprites(), &FloorSprites(), &FringeSprites(), &CharSprites(),
                                   &ObjectSprites(), &WidgetSprites()})
        if (archive == manager->GetArchive()) return manager->GetFirstDynamicIndex();
    return -1;
}

// The item cells draw an icon's frame at their centre plus the frame's
// offsets: only offsets of minus half its size put the picture in the cell.
std::string IconProblem(const IsoSprite& icon) {
    if (icon.GetFrameCount() < 1 || !icon.GetFrame(0).sprite) return "not a picture";
    const MultiAnimFrame& frame = icon.GetFrame(0);
    const int w = frame.sprite->GetWidth(), h = frame.sprite->GetHeight();
    // The halves use integer division; a 32 x 20 icon needs offsets (-16, -10), and a 15 wide one
    // needs -7.
    if (frame.hot_x == -(w / 2) && frame.hot_y == -(h / 2)) return "";
    return "an icon of " + std::to_string(w) + " x " + std::to_string(h) + " not centred on its point (offsets " +
           std::to_string(frame.hot_x) + ", " + std::to_string(frame.hot_y) + ")";
}

// What is wrong with the item, or "" when it is as required.
std::string Problem(const Requirement& r, const char* path) {
    DATAFILE* object = LoadDatafileObject(path, r.item);
    if (!object) return "missing";
    std::string problem;
    // An index inside the volume that holds no object loads as a terminator, which is how undrawn
    // items appear.
    if (object[0].type == DAT_END) {
        problem = "an empty entry";
    } else if (r.kind == "palette") {
        // 1024 bytes is 256 entries of four bytes each.
        if (object[0].type != DAT_ID('P', 'A', 'L', ' ') || object[0].size != 1024) problem = "not a palette";
    } else if (r.kind == "bitmap" || r.kind == "pattern") {
        // Read by number as the library's bitmap; a pattern repeats by
        // masking coordinates, so its sides must be powers of two.
        const auto power_of_two = [](int n) { return n > 0 && (n & (n - 1)) == 0; };
        const auto* image = static_cast<const BITMAP*>(object[0].dat);
        if (object[0].type != DAT_BITMAP || !image) problem = "not a bitmap";
        else if (r.kind == "pattern" && !(power_of_two(image->w) && power_of_two(image->h)))
            problem = "a pattern whose sides are not powers of two";
    } else {
        // Loaded as the caches load it; a generated wall composes its
        // pieces through the fringes cache of the game directory.
        IsoSprite loaded(r.archive.c_str());
        // Loading as the caches do catches items that are well formed on disk but that the game
        // would still reject.
        if (loaded.LoadObject(&object[0], r.item, true) != 0) {
            problem = "not a sprite";
        } else if (r.kind.rfind("anim:", 0) == 0) {
            // "anim:6" requires at least six sequences; more are accepted.
            const int32_t wanted = std::atoi(r.kind.c_str() + 5);
            if (loaded.GetSequenceCount() < wanted)
                problem = "an animation of " + std::to_string(loaded.GetSequenceCount()) + " sequences, not " +
                          std::to_string(wanted);
        } else if (r.kind == "icon") {
            problem = IconProblem(loaded);
        } else if (r.kind != "sprite") {
            problem = "of unknown kind " + r.kind;
        }
    }
    // Reached after every kind of check, so each loaded object is freed.
    UnloadDatafileObject(object);
    return problem;
}

}  // namespace

bool CheckRequiredItems(const std::string& manifest, const std::string& game_directory) {
    std::vector<Requirement> requirements;
    if (!ReadManifest(manifest, &requirements)) return false;
    // Set up before any sprite is loaded, because generated walls compose their pieces through the
    // game directory's fringe cache.
    FileManager::InitWithBase(nullptr, (game_directory + "/").c_str());
    bool ok = true;
    std::map<std::string, bool> archives_seen;
    for (const Requirement& r : requirements) {
        const std::string path = game_directory + "/" + r.archive;
        if (!archives_seen.count(r.archive)) {
            const int32_t count = VolumeEntryCount(path.c_str());
            const int32_t first_run_time = FirstRunTimeIndex(r.archive);
            // Each archive is opened and counted only once. A missing archive is reported for the
            // first requirement that names it, and later requirements on it are skipped silently.
            archives_seen[r.archive] = count >= 0;
            if (count < 0) {
                std::fprintf(stderr, "%s: %s is missing or no archive\n", r.where.c_str(), r.archive.c_str());
                ok = false;
            } else if (first_run_time >= 0 && count > first_run_time) {
                std::fprintf(stderr, "%s: %s has %d items; its cache numbers run-time sprites from %d\n",
                             r.where.c_str(), r.archive.c_str(), count, first_run_time);
                ok = false;
            }
        }
        if (!archives_seen[r.archive]) continue;
        const std::string problem = Problem(r, path.c_str());
        if (problem.empty()) continue;
        std::fprintf(stderr, "%s: %s item %d (%s) is %s\n", r.where.c_str(), r.archive.c_str(), r.item,
                     r.kind.c_str(), problem.c_str());
        ok = false;
    }
    // Cleared before shutdown, because the check's loads may have filled the caches through the
    // file manager.
    ClearAllSpriteManagers();
    FileManager::Shutdown();
    if (ok) std::printf("artgen: all %zu required items are present\n", requirements.size());
    return ok;
}

}  // namespace art
