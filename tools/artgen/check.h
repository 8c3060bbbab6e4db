// The data manifest check: every item the game names must be in its
// archive and load as the game loads it.
#pragma once

#include <string>

namespace art {

// Reads the manifest (lines "ARCHIVE ITEM KIND  # why", KIND one of
// "sprite", "palette" or "anim:N" for an animation of at least N
// sequences) and checks the archives in the game directory. Prints every
// problem; answers whether there were none.
bool CheckRequiredItems(const std::string& manifest, const std::string& game_directory);

}  // namespace art
