// End-to-end harness: runs the real program under a private Xvfb server in a
// scratch working directory, with "xmessage" out of PATH so that the
// library's message boxes fall back to standard output instead of waiting
// for a click.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace e2e {

// A private X server for the lifetime of the object.
class XServer {
public:
    XServer();
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;
    const std::string& display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

struct RunResult {
    int exit_status = -1;  // -1: killed by a signal, timed out, or could not be run (see err)
    int signal = 0;
    bool timed_out = false;
    std::string out;
    std::string err;
};

// A scratch working directory with its own tamrel2.cfg and data directory.
class Sandbox {
public:
    Sandbox();
    ~Sandbox();
    const std::string& dir() const { return dir_; }
    std::string Path(const std::string& name) const { return dir_ + "/" + name; }
    void WriteFile(const std::string& name, const std::string& text) const;
    std::string ReadFile(const std::string& name) const;
    bool Exists(const std::string& name) const;
    // The demonstration game's data made here with the project's own
    // script; false when the script fails.
    bool MakeDemonstrationData() const;
    // The scripts archive made again from the project's scripts with the
    // start script changed by `edit` (which answers the whole new text);
    // false when it cannot be made.
    bool EditStartScript(const std::function<std::string(const std::string&)>& edit) const;
    // A "tamrel2.cfg" for a run under the test server: no sound, the
    // windowed driver (a full-screen one keeps taking the pointer back), and
    // the colour depth when one is given, and the tip of the day at start
    // only when asked for.
    void WriteWindowedConfig(int color_depth = 0, bool show_tips = false) const;

    // Runs the program with `args` in this directory. `display` empty runs
    // without DISPLAY. `while_running` (if given) is called once the process
    // has started, e.g. to send keys; the process is killed after `timeout_s`.
    RunResult Run(const std::vector<std::string>& args, const std::string& display,
                  double timeout_s = 30.0, void (*while_running)(const std::string& display) = nullptr) const;
    // The same for another program built with the engine.
    RunResult RunProgram(const std::string& binary, const std::vector<std::string>& args,
                         const std::string& display, double timeout_s = 30.0,
                         void (*while_running)(const std::string& display) = nullptr) const;

private:
    std::string dir_;
};

// The process id of the program a sandbox runs now on the calling thread
// (while `while_running` runs), to send it signals; -1 when none runs.
pid_t RunningProgramPid();

// Sends keys or clicks with xdotool to the given display.
void SendKeys(const std::string& display, const std::string& keys);
void Click(const std::string& display, int x, int y, int button = 1);
// Moves the pointer there without a click.
void MovePointer(const std::string& display, int x, int y);
// Moves there and holds the button down for `hold_ms`, for what a held press
// does (the frame's border scrolls while it is held). A click is Click.
void HoldPress(const std::string& display, int x, int y, int hold_ms, int button = 1);
// Where the top left corner of the first mapped window of that size lies on
// the display (the library may put its picture in a child window of a
// full-screen one); false when none appears within `timeout_s`.
bool WindowOrigin(const std::string& display, int width, int height, int* x, int* y, int timeout_s = 15);
// Saves a screenshot of the whole display as an XWD file.
bool Screenshot(const std::string& display, const std::string& path);

// Whether a program running in the sandbox has printed the line (whole,
// with its line break) within `seconds`.
bool WaitForOutput(const Sandbox& sandbox, const std::string& line, double seconds);
// One click there, and whether the program then prints the line within a
// few seconds.
bool ClickAndWaitForOutput(const Sandbox& sandbox, const std::string& display, int x, int y,
                           const std::string& line);

}  // namespace e2e
