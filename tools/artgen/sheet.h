// The contact sheet: every item of the sprite archives drawn side by side
// into one picture, loaded as the game loads them, for people to look at.
#pragma once

#include <string>
#include <vector>

namespace art {

// Draws the archives of the game directory (all six sprite archives when
// none are named) into a PNG file, each pixel `zoom` times enlarged. False
// when the file cannot be written.
bool WriteContactSheet(const std::string& game_directory, const std::vector<std::string>& archives,
                       const std::string& png_path, int zoom = 1);

}  // namespace art
