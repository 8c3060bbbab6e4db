// Finds game data files by their bare names ("misc.tpk", "tips.dat", ...).
//
// A name is tried as given, then under the data directory, "res/", "gfx/pal/"
// and the executable's own directory, each below the executable's directory.
// The last eight names resolved are remembered with the path that opened.
#pragma once

#include <cstdio>

struct PACKFILE;

namespace FileManager {

// Longest candidate path, terminator included; longer candidates are skipped.
constexpr int kMaxPath = 512;
// Number of resolved names remembered.
constexpr int kCacheSize = 8;

// Sets the data directory (nullptr: none) and takes the executable's
// directory as the base of every candidate path.
void Init(const char* data_directory);
// As Init, with an explicit base directory that ends in a separator.
void InitWithBase(const char* data_directory, const char* base_directory);
void Shutdown();

// Each answers a path that opens, or nullptr when nothing does (a fatal error
// instead when `fatal` is set). A candidate that is there but is not a
// regular file (a FIFO, a directory, a device) is never opened: it counts
// as missing, and the fatal error says it is not a regular file. The path belongs to the file manager: use it
// at once, before the next lookup. With `bypass_cache` set the cache is
// neither consulted nor changed.
const char* FindFile(const char* name, int fatal, int bypass_cache);
const char* FindPackFile(const char* name, int fatal, int bypass_cache);
// Same search, opening the file with the given mode.
FILE* OpenFile(const char* name, const char* mode, int fatal, int bypass_cache);
PACKFILE* OpenPackFile(const char* name, const char* mode, int fatal, int bypass_cache);

// The base directory and the cached names, most recent first (for tests and
// diagnostics).
const char* BaseDirectory();
const char* CachedName(int index);
const char* CachedPath(int index);

}  // namespace FileManager
