// Fatal errors, formatted strings, the debug log and word wrapping.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>
#include <vector>

struct FONT;

// Reports a fatal error and ends the program with exit status 1. Callers pass
// a format beginning "%s (%d): " with their unit's source path and line, e.g.
//   Fatal("%s (%d): Not enough memory", "src/support/slicer", __LINE__);
// The message goes to standard error as "Error: <text>\n", once; when the
// library is running under X a message box shows it too. Nothing runs
// after it, neither exit handlers nor destructors, whatever state the
// program was in.
[[noreturn]] void Fatal(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Runs once after a fatal error's message, just before the process ends:
// the one thing allowed to follow it (the unit tests name the test that
// raised it). It must not allocate or touch the library.
using FatalEpilogue = void (*)();
void SetFatalEpilogue(FatalEpilogue epilogue);

// Makes a failed allocation anywhere in the program the fatal
// "Not enough memory" instead of an uncaught exception. This is the one
// out-of-memory policy: once it is installed no allocation of the standard
// library or of `new` returns or throws on exhaustion, so callers never check
// for it. Allocations of the graphics library (bitmaps) and of the script
// state answer null, and their callers do check.
void MakeOutOfMemoryFatal();

// printf-style formatting into a new string, as long as the text needs.
std::string FormatString(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string FormatStringV(const char* format, va_list args) __attribute__((format(printf, 1, 0)));

// Appends formatted text to the log file; silently does nothing when logging
// is off or the file cannot be opened.
void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Sets the log path ("./log.txt" at start); nullptr turns logging off.
void SetLogFile(const char* path);

// One line of wrapped text. `wrapped` is 1 when the line was closed because
// the next word did not fit, 0 for a forced break (a character of code 1) or
// the last line.
struct SlicedLine {
    std::string text;
    int32_t wrapped;
};

// Cuts `text` into lines no wider than `max_width` pixels in `font`, breaking
// at any character of `delimiters`. Every line ends with the blank that
// followed its last word; a character of code 1 forces a break after the
// word that holds it and is removed from the line.
std::vector<SlicedLine> SliceText(const char* text, int max_width, const char* delimiters,
                                  const FONT* font);
