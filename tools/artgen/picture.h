// The pictures of the help pages: small scenes of the game's own sprites,
// loaded from the drawn archives as the game loads them, saved as BMP files
// (the pages' image loader reads BMP, PCX and TGA, not PNG).
#pragma once

#include <string>

namespace art {

// Draws every help picture into GAME_DIR/help/; false when one cannot be
// written.
bool WriteHelpPictures(const std::string& game_directory);

}  // namespace art
