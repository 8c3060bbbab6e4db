// Loads archive entries as datafiles and keeps a registry of what is loaded,
// so that shutdown can free whatever the program still holds.
#pragma once

#include <allegro.h>

#include <cstdint>

// Entry n of the archive at `path` (a path the file manager found) as a
// DATAFILE array, registered; null when it cannot be read.
DATAFILE* LoadDatafileObject(const char* path, int32_t n);

// Unloads a registered object; anything else is a fatal error.
void UnloadDatafileObject(DATAFILE* object);
void UnloadAllDatafileObjects();
// Drops a registered object from the registry without unloading it.
void ForgetDatafileObject(DATAFILE* object);
int32_t LoadedDatafileObjectCount();

// A stream over the data of entry n's first object (any properties it has
// are passed over), or null. Close it with CloseDatafileChunk.
PACKFILE* OpenDatafileChunk(const char* path, int32_t n);
void CloseDatafileChunk(PACKFILE* chunk);
