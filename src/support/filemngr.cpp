#include "support/filemngr.h"

#include <allegro.h>
#include <sys/stat.h>

#include <array>
#include <cstring>
#include <string>

#include "support/slicer.h"

namespace {

constexpr char kUnit[] = "src/support/filemngr";
constexpr int kPrefixCount = 4;

struct CacheEntry {
    std::string name;
    std::string path;  // empty: unused entry
};

std::string base_directory;
// A copy: the option's own string may be replaced while the game runs.
std::string data_directory_copy;
std::array<const char*, kPrefixCount> prefixes = {nullptr, "res/", "gfx/pal/", ""};
std::array<CacheEntry, FileManager::kCacheSize> cache;
char plain_path[FileManager::kMaxPath];
char pack_path[FileManager::kMaxPath];

// One way of probing a file: open it, and either keep it or close it again.
struct Opener {
    void* (*open)(const char* path, const char* mode);
    void (*close)(void* handle);
    const char* mode;
    char* path_buffer;
};

void* OpenStdio(const char* path, const char* mode) { return std::fopen(path, mode); }
void CloseStdio(void* handle) { std::fclose(static_cast<FILE*>(handle)); }
void* OpenPack(const char* path, const char* mode) { return pack_fopen(path, mode); }
void ClosePack(void* handle) { pack_fclose(static_cast<PACKFILE*>(handle)); }

const CacheEntry* FindCached(const char* name) {
    for (const CacheEntry& entry : cache)
        if (!entry.path.empty() && entry.name == name) return &entry;
    return nullptr;
}

const char* Remember(const char* name, const char* path) {
    for (size_t i = cache.size() - 1; i > 0; --i) cache[i] = std::move(cache[i - 1]);
    cache[0] = CacheEntry{name, path};
    return cache[0].path.c_str();
}

// Writes base + prefix + name into the buffer; false when it would not fit.
bool FormCandidate(char* buffer, const char* prefix, const char* name) {
    const int length = std::snprintf(buffer, FileManager::kMaxPath, "%s%s%s", base_directory.c_str(),
                                     prefix, name);
    return length >= 0 && length < FileManager::kMaxPath;
}

[[noreturn]] void NotFound(int line, const char* name, bool refused) {
    if (refused) Fatal("%s (%d): Not a regular file: %s", kUnit, line, name);
    Fatal("%s (%d): File not found: %s", kUnit, line, name);
}

// A FIFO would hold the open until something writes into it, and a
// directory or a device holds no game data either: such a candidate is
// never opened.
bool IsThereButNotRegular(const char* path) {
    struct stat status;
    return stat(path, &status) == 0 && !S_ISREG(status.st_mode);
}

// The common search. On success answers the path that opened and, when
// `keep` is given, hands over the open handle instead of closing it.
const char* Search(const Opener& opener, const char* name, int fatal, int bypass, void** keep) {
    bool refused = false;
    auto probe = [&](const char* path) {
        if (IsThereButNotRegular(path)) {
            refused = true;
            return false;
        }
        void* handle = opener.open(path, opener.mode);
        if (!handle) return false;
        if (keep)
            *keep = handle;
        else
            opener.close(handle);
        return true;
    };
    if (probe(name)) return name;
    if (!bypass) {
        if (const CacheEntry* entry = FindCached(name)) {
            // The cached place is authoritative: a file that vanished there is
            // missing, even if another prefix would now find one.
            if (probe(entry->path.c_str())) return entry->path.c_str();
            if (fatal) NotFound(__LINE__, name, refused);
            return nullptr;
        }
    }
    for (const char* prefix : prefixes) {
        if (!prefix || !FormCandidate(opener.path_buffer, prefix, name)) continue;
        if (!probe(opener.path_buffer)) continue;
        return bypass ? opener.path_buffer : Remember(name, opener.path_buffer);
    }
    if (fatal) NotFound(__LINE__, name, refused);
    return nullptr;
}

}  // namespace

namespace FileManager {

void Init(const char* data_directory) {
    char executable[kMaxPath];
    get_executable_name(executable, sizeof executable);
    char directory[kMaxPath];
    replace_filename(directory, executable, "", sizeof directory);
    char canonical[kMaxPath];
    canonicalize_filename(canonical, directory, sizeof canonical);
    InitWithBase(data_directory, canonical);
}

void InitWithBase(const char* data_directory, const char* base) {
    data_directory_copy = data_directory ? data_directory : "";
    prefixes[0] = data_directory ? data_directory_copy.c_str() : nullptr;
    base_directory = base;
}

void Shutdown() {
    for (CacheEntry& entry : cache) entry = CacheEntry{};
    base_directory.clear();
    base_directory.shrink_to_fit();
    data_directory_copy.clear();
    data_directory_copy.shrink_to_fit();
    prefixes[0] = nullptr;
}

const char* FindFile(const char* name, int fatal, int bypass_cache) {
    const Opener opener{OpenStdio, CloseStdio, "rb", plain_path};
    return Search(opener, name, fatal, bypass_cache, nullptr);
}

const char* FindPackFile(const char* name, int fatal, int bypass_cache) {
    const Opener opener{OpenPack, ClosePack, "r!", pack_path};
    return Search(opener, name, fatal, bypass_cache, nullptr);
}

FILE* OpenFile(const char* name, const char* mode, int fatal, int bypass_cache) {
    const Opener opener{OpenStdio, CloseStdio, mode, plain_path};
    void* handle = nullptr;
    Search(opener, name, fatal, bypass_cache, &handle);
    return static_cast<FILE*>(handle);
}

PACKFILE* OpenPackFile(const char* name, const char* mode, int fatal, int bypass_cache) {
    const Opener opener{OpenPack, ClosePack, mode, pack_path};
    void* handle = nullptr;
    Search(opener, name, fatal, bypass_cache, &handle);
    return static_cast<PACKFILE*>(handle);
}

const char* BaseDirectory() { return base_directory.c_str(); }

const char* CachedName(int index) {
    const CacheEntry& entry = cache.at(static_cast<size_t>(index));
    return entry.path.empty() ? nullptr : entry.name.c_str();
}

const char* CachedPath(int index) {
    const CacheEntry& entry = cache.at(static_cast<size_t>(index));
    return entry.path.empty() ? nullptr : entry.path.c_str();
}

}  // namespace FileManager
