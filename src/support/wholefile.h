// Reading a file whole into memory, for every reader that parses a file's
// bytes at once.
//
// Only regular files are read, and at most kWholeFileLimit bytes of them: a
// directory, a device such as /dev/zero, a pipe or a larger file is refused
// rather than read without end or handed to a reader that would ask for its
// size in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

// 64 MiB: far beyond any file that the game or its tools read whole.
constexpr size_t kWholeFileLimit = size_t{64} << 20;

enum class WholeFile {
    kRead,        // the bytes are complete
    kMissing,     // no such file
    kNotRegular,  // a directory, device, pipe or socket
    kTooLarge,    // more than the limit
    kReadError,   // cannot be opened (other than missing) or read
};

// Reads a file's bytes into `bytes` (emptied on any failure).
WholeFile ReadWholeFile(const char* path, std::vector<uint8_t>* bytes, size_t limit = kWholeFileLimit);

// The same for a stream that is already open, from its current position to
// its end. A stream without a descriptor (fmemopen) cannot be checked for
// being a regular file; the limit still applies.
WholeFile ReadWholeFile(FILE* file, std::vector<uint8_t>* bytes, size_t limit = kWholeFileLimit);

// A short text for messages: "no such file", "not a regular file", ...
const char* WholeFileProblem(WholeFile result);

// A stdio stream that closes when it goes out of scope.
struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

// Opens a file for reading ("rb") only when it is a regular file: a named
// pipe would hold the open until something writes into it, and a directory
// or a device holds no data of the program's. Null otherwise, with the
// reason in `why` when given (kMissing, kNotRegular or kReadError).
FilePtr OpenRegularFile(const char* path, WholeFile* why = nullptr);

// The same as a descriptor (-1 on failure), for readers that hand it on.
int OpenRegularDescriptor(const char* path, WholeFile* why = nullptr);
