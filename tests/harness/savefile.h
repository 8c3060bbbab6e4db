// Whole saves and loads of one object through a real file: the library
// opens the scripts' sub-chunks ("onsave", "onload") only on files, never on
// the memory streams of savebytes.h. For tests and fuzz targets.
#pragma once

#include <allegro.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "harness/scratchfile.h"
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

// The same through a scratch file of their own, for any save or load.
inline std::vector<uint8_t> SaveThroughFile(const std::function<void(SaveStream&)>& save, bool* ok = nullptr) {
    struct Saver : Persistent {
        explicit Saver(const std::function<void(SaveStream&)>& body) : body_(body) {}
        void Save(SaveStream& stream) override { body_(stream); }
        uint32_t GetTag() const override { return 0; }
        const std::function<void(SaveStream&)>& body_;
    } saver(save);
    const ScratchFile file;
    return SaveThroughFile(saver, file.path(), ok);
}
inline bool LoadThroughFile(const std::vector<uint8_t>& bytes, const std::function<void(LoadStream&)>& load) {
    struct Loader : Persistent {
        explicit Loader(const std::function<void(LoadStream&)>& body) : body_(body) {}
        void Load(LoadStream& stream) override { body_(stream); }
        uint32_t GetTag() const override { return 0; }
        const std::function<void(LoadStream&)>& body_;
    } loader(load);
    const ScratchFile file;
    return LoadThroughFile(loader, file.path(), bytes);
}
inline std::vector<uint8_t> SaveThroughFile(Persistent& object, bool* ok = nullptr) {
    return SaveThroughFile([&object](SaveStream& stream) { object.Save(stream); }, ok);
}
inline bool LoadThroughFile(Persistent& object, const std::vector<uint8_t>& bytes) {
    return LoadThroughFile(bytes, [&object](LoadStream& stream) { object.Load(stream); });
}

}  // namespace harness
