// The program's command line.
#pragma once

#include <string>

// What the command line asks for.
struct CommandLine {
    enum class Action { kRun, kExit };
    Action action = Action::kRun;
    int exit_status = 0;
    std::string message;     // shown before exiting (kExit), may be empty
    bool message_is_fatal = false;  // the message goes through Fatal
    bool quiet = false;      // -q: no sound
    int forced_depth = 0;    // -c <n>: 0 = none
};

// Reads the switches: each begins with '-' or '/', and only its second
// character counts (-help is -h).
CommandLine ParseCommandLine(int argc, const char* const* argv);

// The usage text of -h.
const char* UsageText();

// Version banner of -v: the banner, the graphics library's identification and
// the scripting language's version, one a line.
std::string VersionText();

// The program: parses the command line, starts up and runs the game.
int RunProgram(int argc, char** argv);
