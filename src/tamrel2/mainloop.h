// The main loop: turns counted timer ticks into game ticks and draws, and
// executes one queued command per tick.
#pragma once

#include <cstdint>

#include "host/command.h"
#include "world/scenaric.h"

class Game;

// What one frame drives. The running game supplies these; tests fake them.
class FrameHost {
public:
    virtual ~FrameHost() = default;
    virtual void PollInput() = 0;
    // Executes at most one queued command; 0 when it ended the game.
    virtual int HandleCommand() = 0;
    virtual void Tick() = 0;
    virtual void Draw() = 0;
    // Before a draw that no tick preceded: a pause that gives the processor
    // back while nothing happens.
    virtual void RestBeforeDrawing() {}
};

// What the outer loop between the main menu and a running game drives.
class GameShell {
public:
    virtual ~GameShell() = default;
    virtual void ShowTipOfTheDay() = 0;
    // Runs the main menu: 0 a new game was created, 2 show the menu again,
    // anything else asks whether to exit.
    virtual int RunMainMenu() = 0;
    virtual bool AskYesNo(const char* question) = 0;
    virtual FrameHost& Frame() = 0;
    virtual void ScrollConsoleToEnd() = 0;
    [[noreturn]] virtual void Shutdown() = 0;
};

// Most ticks run between two draws.
constexpr int32_t kMaxTicksPerDraw = 20;

// Whether the FPS counter is drawn (CommandCode::kShowFps); the game draws it.
extern int32_t show_fps;

// One frame: runs the due ticks (each one command and one world tick), then
// draws. Answers 1 while the game goes on, 0 when a command ended it or an
// ending signal came (support/endsignal.h).
int RunFrame(FrameHost& host);

// The outer loop; never returns. After an ending signal it shuts down as
// Exit does, without the question, saying so on standard error.
[[noreturn]] void RunGame(GameShell& shell);

// The shell of the real program.
GameShell& ProductionShell();

// Executes one of the program's own commands, those that need no game
// (exit, pause, skip, refresh, screenshot, frame rate, the map of the
// surroundings, the empty record); false for any other.
bool ExecuteProgramCommand(const Command& command);

// Executes one command record in the game; 0 when it ended the game. The
// commands whose units are not part of the program yet do nothing.
int ExecuteCommand(Game& game, const Command& command);

// Pops the oldest record of the game's queue (an empty one when the queue
// is empty or missing) and executes it; 0 when it ended the game.
int HandleCommand(Game& game);

// The frame of the current game: input polled when the drivers need it, the
// game's own queue, its tick and its draw.
FrameHost& CurrentGameFrame();
