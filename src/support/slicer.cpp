#include "support/slicer.h"

#include <allegro.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace {

constexpr char kForcedBreak = '\x01';

std::string log_path = "./log.txt";
bool log_enabled = true;

void RemoveForcedBreaks(std::string& line) {
    std::string kept;
    kept.reserve(line.size());
    for (char c : line)
        if (c != kForcedBreak) kept.push_back(c);
    line.swap(kept);
}

// The box a player sees under X: xmessage, as the library would start it,
// but spawned here. The library's own message starts it from a forked copy
// of the program that, when xmessage is missing, prints the text a second
// time and runs the program's exit handlers in the copy.
void ShowMessageBox(const char* text) {
    char program[] = "xmessage";
    char center[] = "-center";
    char* argv[] = {program, center, const_cast<char*>(text), nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, program, nullptr, nullptr, argv, environ) != 0) return;
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
}

}  // namespace

namespace {
FatalEpilogue fatal_epilogue = nullptr;
}  // namespace

void SetFatalEpilogue(FatalEpilogue epilogue) { fatal_epilogue = epilogue; }

void Fatal(const char* format, ...) {
    // A second fatal error on the way out (another thread, or one raised by
    // the report itself) ends at once: the first one has the word.
    static std::atomic<bool> ending{false};
    if (ending.exchange(true)) _exit(1);

    // A fixed buffer: Fatal also reports exhausted memory, so it must not
    // allocate. Messages of this program stay far below its size.
    static char message[2048];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);

    // Standard error always gets the message: under X11 the box needs a
    // click and may not be available at all.
    std::fflush(stdout);
    std::fprintf(stderr, "Error: %s\n", message);
    std::fflush(stderr);
    if (system_driver && std::getenv("DISPLAY")) {
        static char boxed[sizeof message + 8];
        std::snprintf(boxed, sizeof boxed, "Error: %s", message);
        ShowMessageBox(boxed);
    }
    if (fatal_epilogue) fatal_epilogue();
    // Nothing more runs: no exit handlers and no destructors. The error may
    // have come while drawing, inside a script hook or with the library's
    // input thread holding its lock, and whatever they would free or shut
    // down goes with the process anyway. The library's own shutdown from
    // such a state hangs, and the game's objects freed after it crash.
    _exit(1);
}

void MakeOutOfMemoryFatal() {
    std::set_new_handler([] { Fatal("%s (%d): Not enough memory", "src/support/slicer", __LINE__); });
}

std::string FormatStringV(const char* format, va_list args) {
    va_list measure;
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length < 0) return std::string();
    std::string text(static_cast<size_t>(length) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(static_cast<size_t>(length));
    return text;
}

std::string FormatString(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = FormatStringV(format, args);
    va_end(args);
    return text;
}

void SetLogFile(const char* path) {
    log_enabled = path != nullptr;
    if (path) log_path = path;
}

void Log(const char* format, ...) {
    if (!log_enabled) return;
    FILE* file = std::fopen(log_path.c_str(), "at");
    if (!file) return;
    va_list args;
    va_start(args, format);
    std::vfprintf(file, format, args);
    va_end(args);
    std::fclose(file);
}

std::vector<SlicedLine> SliceText(const char* text, int max_width, const char* delimiters,
                                  const FONT* font) {
    std::vector<SlicedLine> lines;
    std::string copy = text ? text : "";
    std::string line;
    int line_width = 0;
    const int blank_width = text_length(font, " ");

    auto close_line = [&](int32_t wrapped) {
        RemoveForcedBreaks(line);
        lines.push_back({line, wrapped});
        line.clear();
        line_width = 0;
    };

    char* state = nullptr;
    for (char* word = ustrtok_r(copy.data(), delimiters, &state); word;
         word = ustrtok_r(nullptr, delimiters, &state)) {
        const int word_width = text_length(font, word);
        const bool fits = line_width + word_width <= max_width;
        if (!fits || line.find(kForcedBreak) != std::string::npos) close_line(fits ? 0 : 1);
        line += word;
        line += ' ';
        line_width += word_width + blank_width;
    }
    if (line_width != 0) close_line(0);
    return lines;
}
