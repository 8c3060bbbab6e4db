/*
 * Sets up and runs the end-to-end tests' world: an Xvfb server, a scratch sandbox directory
 * holding the program's config and data, and the program under test, started in a child process
 * with its output in files in the sandbox. Run and RunProgram first call the test's callback,
 * which drives the program through xdotool keys and clicks, finds its window with xwininfo and
 * takes xwd screenshots, and only then wait for the child to exit. The thread-local pid of the
 * running child is set for the callback's whole duration, so the callback can signal the program
 * through RunningProgramPid.
 */
#include "e2e/harness.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace e2e {
namespace {

// Reads the whole file as raw bytes; a file that cannot be opened gives an empty string.
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// A PATH with the usual directories but without xmessage: a directory of
// links to everything in /usr/bin except it would be heavy, so the program
// gets a PATH of a private directory holding only what it may run.
std::string PathWithoutXmessage(const std::string& scratch) {
    // mkdir's result is not checked, so a directory left by an earlier run in the same sandbox is
    // reused; the path is returned either way.
    const std::string bin = scratch + "/.bin";
    mkdir(bin.c_str(), 0755);
    return bin;
}

// std::system returns the raw wait status, so callers only test it against 0.
int RunCommand(const std::string& command) { return std::system(command.c_str()); }

// Per thread: tests that run several sandboxes at once, one per thread, each
// signal their own program.
thread_local pid_t running_program = -1;

// The display number Xvfb writes once it accepts connections; empty when it
// exits or stays silent for kStartSeconds.
constexpr int kStartSeconds = 30;

// Reads one byte at a time up to the newline: Xvfb writes "3\n", giving "3". The 30 second poll
// limit applies to each byte, not to the whole read, and end of file, when the child exits, stops
// the loop with what was read so far.
std::string ReadDisplayNumber(int fd) {
    std::string number;
    pollfd ready{fd, POLLIN, 0};
    char c;
    while (poll(&ready, 1, kStartSeconds * 1000) == 1 && read(fd, &c, 1) == 1 && c != '\n') number.push_back(c);
    return number;
}

}  // namespace

XServer::XServer() {
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
    // A failed fork closes both ends of the pipe before throwing, so no descriptor leaks.
    pid_ = fork();
    if (pid_ < 0) {
        close(fds[0]);
        close(fds[1]);
        throw std::runtime_error("fork failed");
    }
    if (pid_ == 0) {
        close(fds[0]);
        // Xvfb's own output goes to /dev/null so it does not mix with the test's output.
        const int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, 1);
        dup2(devnull, 2);
        const std::string fd = std::to_string(fds[1]);
        // With -displayfd, Xvfb picks a free display number itself and writes it to the pipe once
        // it accepts connections, so parallel servers never compete for the same number.
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
               "-noreset", static_cast<char*>(nullptr));
        // If exec fails, the child exits and its end of the pipe closes, so the parent reads end
        // of file and gets an empty number.
        _exit(127);
    }
    // The parent must close its copy of the write end; otherwise a child that dies would never
    // produce end of file, and the read would wait out the full timeout.
    close(fds[1]);
    const std::string number = ReadDisplayNumber(fds[0]);
    close(fds[0]);
    if (number.empty()) {
        // Reap the server (or the failed exec) rather than leave it behind.
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
        throw std::runtime_error("Xvfb did not start");
    }
    // For example, "1" becomes the display name ":1".
    display_ = ":" + number;
}

XServer::~XServer() {
    // pid_ is -1 after a failed start, which has already been reaped, so nothing is signalled
    // twice.
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
}

// Under TMPDIR when it is set, as other programs' scratch files are.
Sandbox::Sandbox() {
    const char* tmpdir = std::getenv("TMPDIR");
    std::string templ = std::string(tmpdir && *tmpdir ? tmpdir : "/tmp") + "/tamrel2-e2e-XXXXXX";
    // mkdtemp replaces the XXXXXX in place, which is why the template is passed as a writable
    // buffer.
    if (!mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
    dir_ = templ;
    mkdir(Path("data").c_str(), 0755);
    // The "none" sound driver: no device is needed and nothing is heard.
    WriteFile("tamrel2.cfg", "[sound]\ndigi_card = 0\nmidi_card = 0\n");
}

Sandbox::~Sandbox() {
    // Any value of TAMREL_KEEP_SANDBOX, even an empty one, keeps the directory for inspection.
    if (!std::getenv("TAMREL_KEEP_SANDBOX")) RunCommand("rm -rf '" + dir_ + "'");
}

void Sandbox::WriteFile(const std::string& name, const std::string& text) const {
    std::ofstream out(Path(name), std::ios::binary);
    out << text;
}

std::string Sandbox::ReadFile(const std::string& name) const { return Slurp(Path(name)); }

bool Sandbox::Exists(const std::string& name) const {
    struct stat st;
    return stat(Path(name).c_str(), &st) == 0;
}

RunResult Sandbox::Run(const std::vector<std::string>& args, const std::string& display, double timeout_s,
                       void (*while_running)(const std::string& display)) const {
    return RunProgram(TAMREL2_BINARY, args, display, timeout_s, while_running);
}

RunResult Sandbox::RunProgram(const std::string& binary, const std::vector<std::string>& args,
                              const std::string& display, double timeout_s,
                              void (*while_running)(const std::string& display)) const {
    const std::string out_path = Path(".stdout"), err_path = Path(".stderr");
    const std::string path = PathWithoutXmessage(dir_);
    RunResult result;
    const pid_t pid = fork();
    // Without a child there is nothing to wait for, and kill(-1) below would
    // signal every process there is.
    if (pid < 0) {
        result.err = "fork failed";
        return result;
    }
    if (pid == 0) {
        // Exit status 126 tells a failed chdir apart from a failed exec, which gives 127.
        if (chdir(dir_.c_str()) != 0) _exit(126);
        const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, 1);
        dup2(err, 2);
        const int devnull = open("/dev/null", O_RDONLY);
        dup2(devnull, 0);
        // An empty display runs the program with no X display at all.
        if (display.empty()) unsetenv("DISPLAY");
        else setenv("DISPLAY", display.c_str(), 1);
        unsetenv("XAUTHORITY");
        setenv("PATH", path.c_str(), 1);
        // One seed for every run: the game's first hours are then dry in
        // every climate of the demonstration, so no rain or snow moves over
        // the pictures the tests compare.
        setenv("TAMREL_RANDOM_SEED", "1", 0);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(binary.c_str()));
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        // execv does not search PATH, so the binary must be given as a path.
        execv(binary.c_str(), argv.data());
        _exit(127);
    }
    // Set before the callback runs, so a callback can signal the child while it drives it.
    running_program = pid;
    if (while_running) while_running(display);

    int status = 0;
    // The deadline counts from the callback's return, so time spent driving the program is not
    // part of timeout_s.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout_s);
    for (;;) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        // EINTR just retries; any other failure gives up without reading the output files.
        if (done < 0 && errno != EINTR) {
            result.err = "waitpid failed";
            running_program = -1;
            return result;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            // A timed-out child is killed and reaped, so its signal field is SIGKILL as well as
            // timed_out being set.
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            result.timed_out = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    running_program = -1;
    if (WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    // The output files are read only after the child has exited, so they hold everything it wrote.
    result.out = Slurp(out_path);
    result.err = Slurp(err_path);
    return result;
}

pid_t RunningProgramPid() { return running_program; }

void SendKeys(const std::string& display, const std::string& keys) {
    RunCommand("DISPLAY=" + display + " xdotool key " + keys + " >/dev/null 2>&1");
}

// The pointer comes to rest first, as a player's hand does before a tap;
// the click itself is xdotool's own, press and release at once.
void Click(const std::string& display, int x, int y, int button) {
    // xdotool runs the move, a 0.1 second pause and the click as one chained command.
    RunCommand("DISPLAY=" + display + " xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) +
               " sleep 0.1 click " + std::to_string(button) + " >/dev/null 2>&1");
}

void MovePointer(const std::string& display, int x, int y) {
    RunCommand("DISPLAY=" + display + " xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) +
               " >/dev/null 2>&1");
}

void HoldPress(const std::string& display, int x, int y, int hold_ms, int button) {
    // The hold is written in seconds, for example 250 ms gives "0.250000".
    const std::string hold = std::to_string(hold_ms / 1000.0);
    const std::string b = std::to_string(button);
    RunCommand("DISPLAY=" + display + " xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) +
               " sleep 0.1 mousedown " + b + " sleep " + hold + " mouseup " + b + " >/dev/null 2>&1");
}

// One line of "xwininfo -root -tree": "WxH+x+y  +absx+absy".
bool FindWindowOfSize(const std::string& tree, int width, int height, int* x, int* y) {
    // Only the first line containing " WxH+" counts. In " 640x480+0+0  +192+144" the first pair is
    // relative to the parent and is dropped; the absolute pair gives x=192 and y=144.
    std::istringstream lines(tree);
    std::string line;
    const std::string size = " " + std::to_string(width) + "x" + std::to_string(height) + "+";
    while (std::getline(lines, line)) {
        const size_t at = line.find(size);
        if (at == std::string::npos) continue;
        int rx, ry;
        if (std::sscanf(line.c_str() + at + size.size(), "%d+%d +%d+%d", &rx, &ry, x, y) == 4) return true;
    }
    return false;
}

bool WindowOrigin(const std::string& display, int width, int height, int* x, int* y, int timeout_s) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_s);
    // The do-while makes at least one attempt even with a timeout of 0; if popen fails, the
    // function gives up at once.
    do {
        FILE* pipe = popen(("xwininfo -root -tree -display " + display + " 2>/dev/null").c_str(), "r");
        if (!pipe) return false;
        std::string tree;
        char chunk[512];
        while (fgets(chunk, sizeof chunk, pipe)) tree += chunk;
        pclose(pipe);
        if (FindWindowOfSize(tree, width, height, x, y)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
}

bool Sandbox::MakeDemonstrationData() const {
    // The data script gets the build directory and the sandbox as its two arguments.
    const std::string make_data =
        std::string(TAMREL_MAKE_DATA) + " '" + TAMREL_BUILD_DIR + "' '" + dir_ + "' >/dev/null";
    return RunCommand(make_data) == 0;
}

bool Sandbox::EditStartScript(const std::function<std::string(const std::string&)>& edit) const {
    const std::string source = std::string(TAMREL_SOURCE_DIR) + "/data";
    const std::string scripts = Path("start-src");
    // Copies the manifest and every script from the source tree, so that only start.lua differs
    // from the shipped data.
    if (RunCommand("mkdir -p '" + scripts + "/scripts' && cp '" + source + "/lscripts.manifest' '" + scripts +
                   "/' && cp '" + source + "/scripts/'*.lua '" + scripts + "/scripts/'") != 0)
        return false;
    WriteFile("start-src/scripts/start.lua", edit(ReadFile("start-src/scripts/start.lua")));
    // The packed scripts go to lscripts.tpk at the sandbox root, beside the other generated data.
    return RunCommand(std::string(TAMREL_BUILD_DIR) + "/tools/tpk build '" + scripts + "/lscripts.manifest' '" +
                      Path("lscripts.tpk") + "' >/dev/null") == 0;
}

void Sandbox::WriteWindowedConfig(int color_depth, bool show_tips) const {
    // The whole config is replaced, so the sound section written by the constructor is repeated
    // here.
    std::string config = "[sound]\ndigi_card = 0\nmidi_card = 0\n";
    config += "[tech_options]\nshow_tips_at_startup = " + std::string(show_tips ? "1" : "0") + "\n";
    // A color depth of 0 leaves the key out.
    if (color_depth) config += "color_depth = " + std::to_string(color_depth) + "\n";
    WriteFile("tamrel2.cfg", config + "[graphics]\ngfx_card = XWIN\n");
}

bool Screenshot(const std::string& display, const std::string& path) {
    return RunCommand("xwd -root -silent -display " + display + " -out '" + path + "' >/dev/null 2>&1") == 0;
}

bool WaitForOutput(const Sandbox& sandbox, const std::string& line, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        // The search includes the newline, so a half-written line never matches; the whole file is
        // read again on each 50 ms poll.
        if (sandbox.ReadFile(".stdout").find(line + "\n") != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

bool ClickAndWaitForOutput(const Sandbox& sandbox, const std::string& display, int x, int y,
                           const std::string& line) {
    Click(display, x, y);
    // The wait after the click is fixed at 5 seconds.
    return WaitForOutput(sandbox, line, 5);
}

}  // namespace e2e
