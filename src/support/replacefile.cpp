/*
 * Saves a file by writing its bytes to a hidden temporary in the same folder and renaming it over
 * the target. It also offers a packfile that collects the library's writer output into a string
 * for such a save. ReplaceFile resolves a symbolic link first, so the rename replaces what the
 * link points at rather than the link.
 */
#include "support/replacefile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// The file a path names, through any symbolic link: the link stays a link.
std::string WrittenPath(const char* path) {
    struct stat link;
    if (lstat(path, &link) != 0 || !S_ISLNK(link.st_mode)) return path;
    char resolved[PATH_MAX];
    // If the link cannot be resolved (a dangling link, for one), the path itself is used, and the
    // rename then replaces the link.
    return realpath(path, resolved) ? resolved : path;
}

// The old file's permissions, or what a new file gets under the umask.
mode_t ModeFor(const std::string& path) {
    struct stat old;
    if (stat(path.c_str(), &old) == 0) return old.st_mode & 07777;
    // umask can only be read by setting it, so it is set to 0 and put straight back; with umask
    // 022 a new file gets 0644.
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

std::string TemporaryPattern(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // "saves/game.sav" gives "saves/.game.sav.XXXXXX". Staying in the target's folder keeps the
    // rename on one file system.
    return folder + "." + name + ".XXXXXX";
}

bool WriteAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR) continue;
        // A zero-byte write counts as failure, so a device that accepts nothing ends the loop
        // instead of spinning.
        if (written <= 0) return false;
        done += static_cast<size_t>(written);
    }
    return true;
}

// Some file systems report a full disk only when the data reaches it.
bool WriteWhole(int fd, const std::string& bytes, mode_t mode) {
    // mkstemp creates the file as 0600, hence the fchmod. fsync comes before the rename, so a disk
    // that fails late is caught while the old file is still intact.
    return WriteAll(fd, bytes) && fchmod(fd, mode) == 0 && fsync(fd) == 0;
}

struct BytesWriter {
    std::string* out;
};

BytesWriter* Writer(void* userdata) { return static_cast<BytesWriter*>(userdata); }

int WriterClose(void* userdata) {
    delete Writer(userdata);
    return 0;
}
int WriterPutc(int c, void* userdata) {
    Writer(userdata)->out->push_back(static_cast<char>(c));
    // Answers the byte as an unsigned value, as putc does, so a byte of 255 is not taken for EOF.
    return c & 255;
}
long WriterWrite(const void* p, long n, void* userdata) {
    if (n <= 0) return 0;
    Writer(userdata)->out->append(static_cast<const char*>(p), static_cast<size_t>(n));
    return n;
}
int NoGetc(void*) { return EOF; }
int NoUngetc(int, void*) { return EOF; }
long NoRead(void*, long, void*) { return 0; }
int NoSeek(void*, int) { return -1; }
int NoFlag(void*) { return 0; }

PACKFILE_VTABLE bytes_writer_vtable = {WriterClose, NoGetc,  NoUngetc, NoRead, WriterPutc,
                                       WriterWrite, NoSeek, NoFlag,   NoFlag};

}  // namespace

bool ReplaceFile(const char* path, const std::string& bytes, std::string* problem) {
    const std::string target = WrittenPath(path);
    const mode_t mode = ModeFor(target);
    std::string temporary = TemporaryPattern(target);
    const int fd = mkstemp(temporary.data());
    if (fd < 0) {
        *problem = std::strerror(errno);
        return false;
    }
    const bool written = WriteWhole(fd, bytes, mode);
    // errno is captured before close can overwrite it. The error reported is from the first step
    // that failed: write, close or rename.
    int error = errno;
    const bool closed = close(fd) == 0;
    if (written && !closed) error = errno;
    if (written && closed && rename(temporary.c_str(), target.c_str()) == 0) return true;
    if (written && closed) error = errno;
    unlink(temporary.c_str());
    *problem = std::strerror(error);
    return false;
}

PACKFILE* OpenBytesWriter(std::string* out) {
    auto writer = std::make_unique<BytesWriter>(BytesWriter{out});
    PACKFILE* packfile = pack_fopen_vtable(&bytes_writer_vtable, writer.get());
    // Only an opened packfile owns the writer, and WriterClose deletes it; otherwise unique_ptr
    // frees it here.
    if (packfile) writer.release();
    return packfile;
}
