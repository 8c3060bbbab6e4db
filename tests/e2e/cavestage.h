// The adventure's cave, played as a player plays it, by plain clicks,
// pointer moves and keys: from the cave's mouth east through the dark to
// the deep chamber, the fight with the skeleton that keeps watch there, the
// locket taken from beside it, and the way back west over the cave's edge
// onto the town's road.
#pragma once

#include <string>

#include "e2e/harness.h"

namespace e2e {

// What each step of the cave came to, in the order they are played.
struct CaveJourney {
    // The cave shows, dark but round the heroes' torches, Bran at the
    // view's middle.
    bool in_the_cave = false;
    int legs_walked = 0;
    bool in_the_chamber = false;
    bool skeleton_seen = false, attack_mode = false, skeleton_came = false, skeleton_fell = false;
    int skeleton_clicks = 0;
    bool bran_alone = false, on_the_locket = false, locket_taken = false;
    bool party_chosen = false, at_the_mouth = false;
    // The town's road in daylight colours, a hero at the view's middle.
    bool town_shows = false, hero_in_the_middle = false;
    int heroes_standing = 0;
    // Where Bran stood when the walk ended, on the cave's map.
    int bran_x = -1, bran_y = -1;
    // The step that did not come, empty when all came.
    std::string stopped_at;
};

// Plays the cave from the moment its view shows: the party has just come
// over the town's east edge (or been put at the cave's mouth), the view
// centred on the mouth, the window's corner at (origin_x, origin_y) and the
// whole party chosen. The program runs with its state report asked for
// (reportedwalk.h), which tells where the heroes and the skeleton stand. Each step's screenshot stays in the sandbox under a
// numbered name from 30 on. True when every step came.
bool PlayTheCave(const std::string& display, const Sandbox& sandbox, int origin_x, int origin_y,
                 CaveJourney* out);

}  // namespace e2e
