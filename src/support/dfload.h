// Loads archive entries as datafiles and keeps a registry of what is loaded,
// so that shutdown can free whatever the program still holds.
#pragma once

#include <allegro.h>

#include <cstdint>
#include <string>

// Entry n of the archive at `path` (a path the file manager found) as a
// DATAFILE array, registered; null when it cannot be read, with what is
// wrong in `problem` when given.
DATAFILE* LoadDatafileObject(const char* path, int32_t n, std::string* problem = nullptr);

// Entry n of the archive named `archive`, found through the file manager;
// never null. A missing archive, one that is no regular file, an entry it
// lacks or cannot give, or one whose first object is not of `type` (when
// `type` is not DAT_END), is fatal, naming the archive, the entry and what
// is wrong.
DATAFILE* LoadArchiveEntry(const char* archive, int32_t n, int type = DAT_END);

// Fatal: "Error reading file: <archive>, entry <n>: <what>".
[[noreturn]] void ArchiveEntryFault(const char* archive, int32_t n, const char* what);

// Unloads a registered object; anything else is a fatal error.
void UnloadDatafileObject(DATAFILE* object);
void UnloadAllDatafileObjects();
// Drops a registered object from the registry without unloading it.
void ForgetDatafileObject(DATAFILE* object);
int32_t LoadedDatafileObjectCount();

// A stream over the data of entry n's first object (any properties it has
// are passed over), or null, with what is wrong in `problem` when given.
// Close it with CloseDatafileChunk.
PACKFILE* OpenDatafileChunk(const char* path, int32_t n, std::string* problem = nullptr);
void CloseDatafileChunk(PACKFILE* chunk);
