// Games started as the main menu starts them, with a recording in-game
// screen and a recording command queue: what starting and ending a game,
// the menu and the main loop do to the screen and the queue.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "host/host.h"
#include "chars/char.h"
#include "host/cmdqueue.h"
#include "game/game.h"
#include "harness/worldfakes.h"
#include "game/itemmngr.h"
#include "host/screenseam.h"
#include "support/gametimer.h"
#include "t2dlgs/gamestart.h"
#include "widgets/dialog.h"
#include "widgets/widget.h"

namespace screen_fakes {

// Everything the fakes did, in order: "make 1" (with the game current),
// "close 1", "delete 1" (with no game left), "post 1 <code> <b>", "update 1",
// "wrong: ..." for anything out of place.
inline std::vector<std::string>& ScreenLog() {
    static std::vector<std::string> log;
    return log;
}

// The screens that exist: a call on one that is gone is logged as wrong.
inline std::set<const void*>& LiveScreens() {
    static std::set<const void*> live;
    return live;
}

// Posts are logged; every pop is an empty record.
class RecordingQueue : public CommandQueue {
public:
    explicit RecordingQueue(int serial) : serial_(serial) {}
    int32_t Post(CommandCode code, intptr_t, intptr_t b, intptr_t) override {
        ScreenLog().push_back("post " + std::to_string(serial_) + " " + std::to_string(static_cast<int>(code)) +
                              " " + std::to_string(b));
        return 0;
    }
    std::unique_ptr<Command> Pop() override { return std::make_unique<Command>(); }
    void SetSubMode(int32_t) override {}

private:
    int serial_;
};

// The number of the game being built, shared by its queue and its screen.
inline int& GameSerial() {
    static int serial = 0;
    return serial;
}

inline std::unique_ptr<CommandQueue> MakeRecordingQueue() { return std::make_unique<RecordingQueue>(++GameSerial()); }

// An open dialog of one widget that the frame updates, and a player
// character standing in for the party the start script makes.
class RecordingScreen : public InGameScreen, public GameScreen {
public:
    // A screen for a game about to be loaded brings no member: the save
    // holds the party.
    explicit RecordingScreen(Game& game, bool with_member = true) : game_(&game), serial_(GameSerial()) {
        LiveScreens().insert(this);
        Log(CurrentGame() == &game ? "make" : "wrong: made while another game is current");
        if (with_member) {
            auto* member = new Character(game.ScriptState(), *game.Items());
            member->set_player_flag(true);
            game.Items()->AddPC(member);
        }
        widget_.SetGeometry(0, 0, 8, 8);
        dialog_.SetSaveUnder(false);
        dialog_.AddWidget(&widget_);
        dialog_.Open(nullptr);
        as_host_screen_.emplace(HostWith(&Host::screen, this));
    }
    ~RecordingScreen() override {
        Log(CurrentGame() ? "wrong: deleted while a game is current" : "delete");
        LiveScreens().erase(this);
    }
    void CloseScreen() override {
        Check("close");
        Log(CurrentGame() == game_ ? "close" : "wrong: closed without its game");
        dialog_.Close();
        as_host_screen_.reset();
    }
    void Withdraw() override {
        Check("withdraw");
        Log("withdraw");
        as_host_screen_.reset();
    }
    void Reinstate() override {
        Check("reinstate");
        Log(CurrentGame() == game_ ? "reinstate" : "wrong: reinstated without its game");
        as_host_screen_.emplace(HostWith(&Host::screen, this));
    }
    void MarkMapViewDirty() override { Check("mark"); }
    void CenterMapView(int32_t, int32_t, bool, bool) override { Check("centre"); }
    bool MapViewCentre(int32_t*, int32_t*) override { return Check("centre"); }
    void UpdateScreen() override {
        if (!Check("update")) return;
        Log(CurrentGame() == game_ ? "update" : "wrong: updated for another game");
        dialog_.Update();
    }
    void ScrollMapViewAtEdges() override { Check("scroll"); }
    void RefreshPortraits() override {
        if (Check("portraits")) ++portraits_refreshed;
    }
    void SaveMapView(SaveStream&) override {}
    void LoadMapView(LoadStream&) override {}

    Dialog& dialog() { return dialog_; }
    int serial() const { return serial_; }
    int portraits_refreshed = 0;

private:
    void Log(const std::string& what) { ScreenLog().push_back(what + " " + std::to_string(serial_)); }
    bool Check(const char* what) {
        if (LiveScreens().count(this)) return true;
        ScreenLog().push_back(std::string("wrong: ") + what + " on a deleted screen");
        return false;
    }

    Game* game_;
    int serial_;
    Dialog dialog_;
    Widget widget_;
    std::optional<HostScope> as_host_screen_;
};

inline std::unique_ptr<InGameScreen> MakeRecordingScreen(Game& game) {
    return std::make_unique<RecordingScreen>(game);
}
inline std::unique_ptr<InGameScreen> MakeBareRecordingScreen(Game& game) {
    return std::make_unique<RecordingScreen>(game, false);
}

inline RecordingScreen* CurrentRecordingScreen() { return dynamic_cast<RecordingScreen*>(CurrentInGameScreen()); }

// Text chunks (chunk 0, the start script, empty), the recording queue and
// screen; any game left running is ended afterwards.
class GameStartTest : public ::testing::Test {
protected:
    void SetUp() override {
        Host host = TheHost();
        host.script_chunks = world_fakes::FreshTextChunks();
        world_fakes::Chunks()[0] = "";
        host.make_command_queue = MakeRecordingQueue;
        host.make_in_game_screen = MakeRecordingScreen;
        host.make_loaded_game_screen = MakeBareRecordingScreen;
        host_.emplace(host);
        ScreenLog().clear();
        GameSerial() = 0;
    }
    void TearDown() override {
        EndCurrentGame();
        host_.reset();
        GameTimer::ResetCounters();
    }
    // The log without the frames' updates.
    static std::vector<std::string> Events() {
        std::vector<std::string> events;
        for (const std::string& line : ScreenLog())
            if (line.rfind("update", 0) != 0) events.push_back(line);
        return events;
    }
    // Changes one seam of the fixture's host for the rest of the test;
    // before a game is made, whose screen installs itself on top.
    template <class T>
    void ChangeHost(T Host::*seam, typename HostSeamValue<T>::Type value) {
        const Host host = HostWith(seam, value);
        host_.reset();
        host_.emplace(host);
    }

    std::optional<HostScope> host_;
};

}  // namespace screen_fakes
