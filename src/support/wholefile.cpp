#include "support/wholefile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace {

constexpr size_t kReadBlock = 64 * 1024;

WholeFile Fail(WholeFile result, std::vector<uint8_t>* bytes) {
    bytes->clear();
    bytes->shrink_to_fit();
    return result;
}

// The descriptor's kind and size, when the stream has a descriptor.
WholeFile CheckDescriptor(FILE* file, size_t limit) {
    const int fd = fileno(file);
    if (fd < 0) return WholeFile::kRead;
    struct stat st;
    if (fstat(fd, &st) != 0) return WholeFile::kReadError;
    if (!S_ISREG(st.st_mode)) return WholeFile::kNotRegular;
    if (static_cast<uint64_t>(st.st_size) > limit) return WholeFile::kTooLarge;
    return WholeFile::kRead;
}

}  // namespace

WholeFile ReadWholeFile(FILE* file, std::vector<uint8_t>* bytes, size_t limit) {
    bytes->clear();
    const WholeFile kind = CheckDescriptor(file, limit);
    if (kind != WholeFile::kRead) return Fail(kind, bytes);
    // The size seen above may change while reading: read until the end, but
    // never more than one byte past the limit.
    for (;;) {
        const size_t before = bytes->size();
        const size_t room = limit - before;
        const size_t piece = room >= kReadBlock ? kReadBlock : room + 1;
        bytes->resize(before + piece);
        const size_t got = std::fread(bytes->data() + before, 1, piece, file);
        bytes->resize(before + got);
        if (bytes->size() > limit) return Fail(WholeFile::kTooLarge, bytes);
        if (got < piece) break;
    }
    if (std::ferror(file)) return Fail(WholeFile::kReadError, bytes);
    return WholeFile::kRead;
}

WholeFile ReadWholeFile(const char* path, std::vector<uint8_t>* bytes, size_t limit) {
    bytes->clear();
    WholeFile why = WholeFile::kRead;
    const FilePtr file = OpenRegularFile(path, &why);
    if (!file) return Fail(why, bytes);
    return ReadWholeFile(file.get(), bytes, limit);
}

int OpenRegularDescriptor(const char* path, WholeFile* why) {
    WholeFile unused;
    WholeFile& result = why ? *why : unused;
    // Without O_NONBLOCK, opening a named pipe would wait for a writer.
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        result = errno == ENOENT || errno == ENOTDIR ? WholeFile::kMissing : WholeFile::kReadError;
        return -1;
    }
    struct stat st;
    result = fstat(fd, &st) != 0 ? WholeFile::kReadError : S_ISREG(st.st_mode) ? WholeFile::kRead : WholeFile::kNotRegular;
    // Reads of a regular file do not care for the flag; it is dropped so
    // that the descriptor behaves as any other.
    if (result == WholeFile::kRead && fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
        result = WholeFile::kReadError;
    if (result == WholeFile::kRead) return fd;
    close(fd);
    return -1;
}

FilePtr OpenRegularFile(const char* path, WholeFile* why) {
    const int fd = OpenRegularDescriptor(path, why);
    if (fd < 0) return nullptr;
    FilePtr file(fdopen(fd, "rb"));
    if (file) return file;
    close(fd);
    if (why) *why = WholeFile::kReadError;
    return nullptr;
}

const char* WholeFileProblem(WholeFile result) {
    switch (result) {
        case WholeFile::kRead: return "read";
        case WholeFile::kMissing: return "no such file";
        case WholeFile::kNotRegular: return "not a regular file";
        case WholeFile::kTooLarge: return "too large";
        case WholeFile::kReadError: return "cannot be read";
    }
    return "cannot be read";
}
