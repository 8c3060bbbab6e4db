// Saves and loads through a scratch file instead of memory: the library opens
// sub-chunks (the "onsave" and "onload" data of scripted objects) only on
// files.
#pragma once

#include <allegro.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "harness/scratchfile.h"
#include "support/persistent.h"

namespace harness {

// The bytes `save` writes; *ok tells whether the stream stayed sound.
inline std::vector<uint8_t> SaveThroughFile(const std::function<void(SaveStream&)>& save, bool* ok = nullptr) {
    const ScratchFile file;
    PACKFILE* out = pack_fopen(file.path(), F_WRITE);
    if (!out) {
        if (ok) *ok = false;
        return {};
    }
    {
        SaveStream stream(out);
        save(stream);
        if (ok) *ok = stream.ok();
    }
    pack_fclose(out);
    std::ifstream in(file.path(), std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Whether `load` read the bytes with the stream staying sound.
inline bool LoadThroughFile(const std::vector<uint8_t>& bytes, const std::function<void(LoadStream&)>& load) {
    const ScratchFile file(std::string(bytes.begin(), bytes.end()));
    PACKFILE* in = pack_fopen(file.path(), F_READ);
    if (!in) return false;
    bool ok = false;
    {
        LoadStream stream(in);
        load(stream);
        ok = stream.ok();
    }
    pack_fclose(in);
    return ok;
}

inline std::vector<uint8_t> SaveThroughFile(Persistent& object, bool* ok = nullptr) {
    return SaveThroughFile([&object](SaveStream& stream) { object.Save(stream); }, ok);
}
inline bool LoadThroughFile(Persistent& object, const std::vector<uint8_t>& bytes) {
    return LoadThroughFile(bytes, [&object](LoadStream& stream) { object.Load(stream); });
}

}  // namespace harness
