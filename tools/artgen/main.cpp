// artgen: draws the demonstration game's sprite archives, checks that they
// hold every item the game names, and makes contact sheets of them.
//
//   artgen draw SOURCE_DIR GAME_DIR
//       draws every archive into GAME_DIR; a PNG file in
//       SOURCE_DIR/<archive without .tpk>/ replaces a drawn picture
//       ("<item>.png", or "<item>-<frame>.png" for a frame of an animation)
//   artgen check MANIFEST GAME_DIR [RECORDS_DIR]
//       every item the manifest lists is in its archive and loads; with
//       the records, no two records show the same picture unless they say
//       that they share it
//   artgen sheet GAME_DIR OUT.png [--zoom=N] [ARCHIVE...]
//       every item of the archives side by side in one picture, each pixel
//       N times enlarged
//   artgen pictures GAME_DIR
//       the pictures of the help pages, drawn from the archives in GAME_DIR,
//       into GAME_DIR/help/
#include <allegro.h>
#include <loadpng.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "check.h"
#include "drawings.h"
#include "maf/sprite.h"
#include "picture.h"
#include "records.h"
#include "sheet.h"

namespace {

std::string Stem(const std::string& archive) { return archive.substr(0, archive.rfind('.')); }

int Draw(const std::string& source_directory, const std::string& game_directory) {
    std::map<std::string, std::unique_ptr<art::ArchiveDrawing>> archives;
    std::vector<std::string> order;
    try {
        for (const art::ArchiveDrawer& drawer : art::Drawers()) {
            auto& archive = archives[drawer.archive];
            if (!archive) {
                archive = std::make_unique<art::ArchiveDrawing>(drawer.archive,
                                                                source_directory + "/" + Stem(drawer.archive));
                order.push_back(drawer.archive);
            }
            drawer.draw(*archive);
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "artgen: %s\n", error.what());
        return 1;
    }
    for (const std::string& name : order) {
        const std::string path = game_directory + "/" + name;
        if (!archives[name]->Write(path)) {
            std::fprintf(stderr, "artgen: cannot write %s\n", path.c_str());
            return 1;
        }
        if (archives[name]->OverridesUsed())
            std::printf("artgen: %s: %d pictures from PNG files\n", name.c_str(), archives[name]->OverridesUsed());
    }
    return 0;
}

int Usage() {
    std::fprintf(stderr,
                 "usage: artgen draw SOURCE_DIR GAME_DIR\n"
                 "       artgen check MANIFEST GAME_DIR [RECORDS_DIR]\n"
                 "       artgen sheet GAME_DIR OUT.png [--zoom=N] [ARCHIVE...]\n"
                 "       artgen pictures GAME_DIR\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) return 1;
    set_color_depth(32);
    register_png_file_type();
    InitSprites(32);
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 3 && args[0] == "draw") return Draw(args[1], args[2]);
    if (args.size() == 2 && args[0] == "pictures") return art::WriteHelpPictures(args[1]) ? 0 : 1;
    if ((args.size() == 3 || args.size() == 4) && args[0] == "check") {
        const bool items = art::CheckRequiredItems(args[1], args[2]);
        const bool records = args.size() < 4 || art::CheckRecordPictures(args[3]);
        return items && records ? 0 : 1;
    }
    if (args.size() >= 3 && args[0] == "sheet") {
        std::vector<std::string> archives(args.begin() + 3, args.end());
        int zoom = 1;
        if (!archives.empty() && archives[0].rfind("--zoom=", 0) == 0) {
            zoom = std::atoi(archives[0].c_str() + 7);
            archives.erase(archives.begin());
            if (zoom < 1 || zoom > 8) return Usage();
        }
        return art::WriteContactSheet(args[1], archives, args[2], zoom) ? 0 : 1;
    }
    return Usage();
}
