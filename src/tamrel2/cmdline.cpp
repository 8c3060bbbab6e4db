/*
 * Parses switches into a CommandLine, then either shows a message and exits or starts the program
 * with the chosen quiet mode and colour depth; help, version and every error end parsing at once,
 * while -q and -c accumulate.
 */
#include "tamrel2/cmdline.h"

#include <allegro.h>
#include <lua5.4/lua.hpp>

#include <cstdlib>

#include "tamrel2/init.h"
#include "support/slicer.h"
#include "tamrel2/mainloop.h"

namespace {

constexpr char kUsage[] =
    "tamrel2 [-<option>] [-<option>] ...\n"
    "  -h              Help on usage\n"
    "  -q              Quiet mode\n"
    "  -c <n>          Color depth (15,16,24,32)\n"
    "  -v              Version\n";

bool IsValidDepth(long depth) {
    return depth == 8 || depth == 15 || depth == 16 || depth == 24 || depth == 32;
}

CommandLine ExitWith(int status, std::string message, bool fatal = false) {
    CommandLine result;
    result.action = CommandLine::Action::kExit;
    result.exit_status = status;
    result.message = std::move(message);
    result.message_is_fatal = fatal;
    return result;
}

}  // namespace

const char* UsageText() { return kUsage; }

std::string VersionText() {
    return GetVersionBanner() + FormatString("%s\r\n%s\r\n", allegro_id, LUA_RELEASE);
}

CommandLine ParseCommandLine(int argc, const char* const* argv) {
    CommandLine result;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        // A lone '-' or '/', or any argument starting with neither, is not a switch and falls to
        // the error case.
        const bool is_switch = (arg[0] == '-' || arg[0] == '/') && arg[1] != '\0';
        switch (is_switch ? arg[1] : '\0') {
            case 'h':
                return ExitWith(0, kUsage);
            case 'q':
                result.quiet = true;
                break;
            case 'c': {
                // With -c last there is no value to read, so parsing stops with status 1.
                if (i + 1 >= argc) return ExitWith(1, FormatString("Error: %s needs an argument\n", arg));
                // Text that is not a number parses as 0 and fails the depth check; "-c 16" sets
                // forced_depth to 16.
                const long depth = std::strtol(argv[++i], nullptr, 10);
                if (!IsValidDepth(depth))
                    return ExitWith(1, "Valid color depthes are 8, 15, 16, 24, 32", true);
                result.forced_depth = static_cast<int>(depth);
                break;
            }
            case 'v':
                return ExitWith(0, VersionText());
            default:
                return ExitWith(1, FormatString("Error: %s is not a valid switch\n", arg));
        }
    }
    return result;
}

int RunProgram(int argc, char** argv) {
    MakeOutOfMemoryFatal();
    const CommandLine command_line = ParseCommandLine(argc, argv);
    // A kExit result never reaches start-up: a fatal message goes to Fatal, any other is shown and
    // its status returned.
    if (command_line.action == CommandLine::Action::kExit) {
        if (command_line.message_is_fatal) Fatal("%s", command_line.message.c_str());
        allegro_message("%s", command_line.message.c_str());
        return command_line.exit_status;
    }
    SetQuietMode(command_line.quiet);
    SetForcedColourDepth(command_line.forced_depth);
    InitProgram();
    RunGame(ProductionShell());
}
