#include "tamrel2/demo.h"

#include <allegro.h>

#include <memory>
#include <string>

#include "calendar.h"
#include "char.h"
#include "game.h"
#include "init.h"
#include "itemmngr.h"
#include "lua/luachunks.h"
#include "mapfile.h"
#include "party.h"
#include "screenseam.h"
#include "support/gametimer.h"
#include "t2wdgts/cmds.h"
#include "t2wdgts/console.h"
#include "t2wdgts/mapframe.h"
#include "t2wdgts/mapview.h"
#include "tamrel2/demoparty.h"
#include "widgets/dialog.h"
#include "worldmap.h"

namespace {

constexpr char kTown[] = "TOWN";
// Noon: the town in daylight.
constexpr int32_t kNoon = 12 * 3600;
// How far around the entry point the town is known at the start.
constexpr int32_t kKnownRadius = 9;
// Where the in-game screen has the map: the view inside its frame.
constexpr int32_t kViewX = 81, kViewY = 19, kViewWidth = 540, kViewHeight = 324;
constexpr int32_t kFrameX = 74, kFrameY = 12, kFrameWidth = 556, kFrameHeight = 343;

// The game's scripts are still to come: a chunk the archive lacks (or the
// archive itself) runs as an empty one.
bool ChunkOrEmpty(int32_t n, std::string* text) {
    if (FetchArchiveScriptChunk(n, text)) return true;
    text->clear();
    return true;
}

class Demonstration : public GameShell, public FrameHost, public GameScreen {
public:
    void ShowTipOfTheDay() override {}
    int RunMainMenu() override {
        if (started_) return 1;
        started_ = true;
        Start();
        return 0;
    }
    bool AskYesNo(const char*) override { return true; }
    FrameHost& Frame() override { return *this; }
    void ScrollConsoleToEnd() override {
        const Game* game = CurrentGame();
        if (auto* console = game ? dynamic_cast<Console*>(game->Console()) : nullptr) console->End();
    }
    [[noreturn]] void Shutdown() override {
        End();
        ShutdownGame();
    }

    // The game's own frame, until Escape closes the view's dialog.
    void PollInput() override { CurrentGameFrame().PollInput(); }
    int HandleCommand() override { return closed_ ? 0 : CurrentGameFrame().HandleCommand(); }
    void Tick() override { CurrentGameFrame().Tick(); }
    void Draw() override { CurrentGameFrame().Draw(); }

    void MarkMapViewDirty() override { view_->Redraw(); }
    void CenterMapView(int32_t x, int32_t y, bool refresh_sight, bool recompute_origin) override {
        view_->CenterOn(x, y, refresh_sight, recompute_origin);
    }
    bool MapViewCentre(int32_t* x, int32_t* y) override {
        *x = view_->centre_x();
        *y = view_->centre_y();
        return true;
    }
    void UpdateScreen() override {
        if (!dialog_->Update()) closed_ = true;
        if (!closed_) dialog_->Broadcast(MSG_IDLE, 0);
    }
    void ScrollMapViewAtEdges() override {
        if (!dialog_->IsFrozen()) ScrollAtEdges(*view_, frame_.get(), gui_mouse_x(), gui_mouse_y(), SCREEN_W, SCREEN_H);
    }
    void SaveMapView(SaveStream& stream) override { view_->Save(stream); }
    void LoadMapView(LoadStream& stream) override { view_->Load(stream); }

private:
    void Start() {
        SetScriptChunkSource(ChunkOrEmpty);
        game_ = std::make_unique<Game>();
        SetCurrentGame(game_.get());
        game_->Init();
        game_->GetCalendar()->SetRound(kNoon);
        view_ = std::make_unique<MapView>(*game_);
        view_->SetGeometry(kViewX, kViewY, kViewWidth, kViewHeight);
        frame_ = std::make_unique<MapFrame>();
        frame_->SetGeometry(kFrameX, kFrameY, kFrameWidth, kFrameHeight);
        frame_->SetMapView(view_.get(), kViewX - kFrameX, kViewY - kFrameY);
        // Clicks on the map become commands: the queue learns what they
        // are over from the view.
        if (auto* commands = dynamic_cast<Commands*>(game_->Commands())) {
            CommandSeams seams;
            seams.map = view_.get();
            seams.party = &Party::ThePartySelection();
            commands->Connect(seams);
        }
        dialog_ = std::make_unique<Dialog>();
        dialog_->SetSaveUnder(false);
        dialog_->AddWidget(view_.get());
        dialog_->AddWidget(frame_.get());
        SetGameScreen(this);
        game_->SetMap(FourCharacterId(kTown));
        // What the fog of war hides lies beyond what the town's folk know.
        game_->Map()->Explore(view_->centre_x(), view_->centre_y(), kKnownRadius);
        PlaceDemonstrationParty(*game_);
        dialog_->Open(view_.get());
        GameTimer::Resume();
    }
    void End() {
        if (!game_) return;
        GameTimer::Suspend();
        dialog_->Close();
        SetGameScreen(nullptr);
        dialog_->RemoveWidget(frame_.get());
        dialog_->RemoveWidget(view_.get());
        dialog_.reset();
        frame_.reset();
        view_.reset();
        game_.reset();
        SetCurrentGame(nullptr);
    }

    bool started_ = false;
    bool closed_ = false;
    std::unique_ptr<Game> game_;
    std::unique_ptr<Dialog> dialog_;
    std::unique_ptr<MapView> view_;
    std::unique_ptr<MapFrame> frame_;
};

}  // namespace

GameShell& DemonstrationShell() {
    static Demonstration shell;
    return shell;
}
