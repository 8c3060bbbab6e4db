// What the soak's programs share before their game starts: the scratch
// directories, the demonstration data made into one, and the soak's own
// play script, which runs after the character classes in their chunk.
#pragma once

#include <cstdint>
#include <string>

// The character classes' chunk, which every game (a loaded one too) runs.
constexpr int32_t kCharacterClassesChunk = 20;

// A new directory under the system's temporary one, with a separator at
// the end; empty when it cannot be made.
std::string MakeScratchDir(const char* what);
// The demonstration's data files, made by the data tools into `dir`.
bool MakeDemonstrationData(const std::string& dir);
// The text of soak.lua; empty when it cannot be read.
std::string SoakScript();
