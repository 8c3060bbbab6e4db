// Writing a file the player asked for. The new bytes go to a temporary file
// beside the old one and take its place only once they are written whole
// (a rename), so that a full disk or a folder that refuses writes leaves
// the old file as it was, and never an empty or half-written one.
#pragma once

#include <allegro.h>

#include <string>

// Writes `bytes` as the whole file at `path` (a symbolic link is written
// through). A file that was there keeps its permissions; a new one gets the
// usual ones. False, with why in `problem` (the system's words, as "No
// space left on device"), when it could not be written; no temporary file
// is then left behind.
bool ReplaceFile(const char* path, const std::string& bytes, std::string* problem);

// A packfile that appends what is written to `out`, for the library's
// writers whose bytes go through ReplaceFile. Close it with pack_fclose.
PACKFILE* OpenBytesWriter(std::string* out);
