// Whole saves and loads of one object through a real file: the library
// opens the scripts' sub-chunks ("onsave", "onload") only on files, never on
// the memory streams of savebytes.h. For tests and fuzz targets.
#pragma once

#include <allegro.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/persistent.h"
#include "support/wholefile.h"
#include "writers/dfwriter.h"

namespace harness {

// Saves `object` into the file at `path` and answers its bytes; *ok (when
// given) tells whether the stream stayed sound.
inline std::vector<uint8_t> SaveThroughFile(Persistent& object, const std::string& path, bool* ok = nullptr) {
    std::vector<uint8_t> bytes;
    PACKFILE* file = pack_fopen(path.c_str(), F_WRITE);
    bool sound = file != nullptr;
    if (file) {
        {
            SaveStream stream(file);
            object.Save(stream);
            sound = stream.ok();
        }
        pack_fclose(file);
        sound = ReadWholeFile(path.c_str(), &bytes) == WholeFile::kRead && sound;
    }
    if (ok) *ok = sound;
    return bytes;
}

// Writes `bytes` to the file at `path` and loads `object` from it as one
// whole load; whether the stream stayed sound.
inline bool LoadThroughFile(Persistent& object, const std::string& path, const uint8_t* bytes, size_t size) {
    if (!WriteBytesToFile(path, std::vector<uint8_t>(bytes, bytes + size))) return false;
    PACKFILE* file = pack_fopen(path.c_str(), F_READ);
    if (!file) return false;
    bool ok = false;
    {
        LoadStream stream(file);
        object.Load(stream);
        ok = stream.ok();
    }
    pack_fclose(file);
    return ok;
}

inline bool LoadThroughFile(Persistent& object, const std::string& path, const std::vector<uint8_t>& bytes) {
    return LoadThroughFile(object, path, bytes.data(), bytes.size());
}

}  // namespace harness
