#include "tamrel2/townview.h"

#include <allegro.h>

#include <memory>
#include <string>

#include "calendar.h"
#include "char.h"
#include "cmdqueue.h"
#include "game.h"
#include "itemmngr.h"
#include "lua/luachunks.h"
#include "mapfile.h"
#include "party.h"
#include "scenaric.h"
#include "screenseam.h"
#include "t2dlgs/gamestart.h"
#include "t2wdgts/cmds.h"
#include "t2wdgts/mapframe.h"
#include "t2wdgts/mapview.h"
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

bool ChunkOrEmpty(int32_t n, std::string* text) {
    if (FetchArchiveScriptChunk(n, text)) return true;
    text->clear();
    return true;
}

// Escape opens the game menu, as the Options key does, unless it skips a
// scripted scene. It comes before the command queue, which keeps Escape.
class MenuKey : public Widget {
public:
    explicit MenuKey(Game& game) : game_(game) { SetGeometry(0, 0, 1, 1); }
    int Draw(int) override { return D_O_K; }
    int OnXChar(int c) override {
        if ((c >> 8) != KEY_ESC || IsScenaricControlPending()) return D_O_K;
        if (CommandQueue* commands = game_.Commands()) commands->Post(CommandCode::kGameMenu, 0, 0, 0);
        return D_USED_CHAR;
    }

private:
    Game& game_;
};

class TownView : public InGameScreen, public GameScreen {
public:
    explicit TownView(Game& game)
        : menu_key_(game), view_(std::make_unique<MapView>(game)), frame_(std::make_unique<MapFrame>()) {
        game.GetCalendar()->SetRound(kNoon);
        view_->SetGeometry(kViewX, kViewY, kViewWidth, kViewHeight);
        frame_->SetGeometry(kFrameX, kFrameY, kFrameWidth, kFrameHeight);
        frame_->SetMapView(view_.get(), kViewX - kFrameX, kViewY - kFrameY);
        dialog_.SetSaveUnder(false);
        dialog_.AddWidget(&menu_key_);
        // The queue takes the keys, and learns from the view what a click
        // on the map is over.
        commands_ = dynamic_cast<Commands*>(game.Commands());
        if (commands_) {
            CommandSeams seams;
            seams.map = view_.get();
            seams.party = &Party::ThePartySelection();
            commands_->Connect(seams);
            dialog_.AddWidget(commands_);
        }
        dialog_.AddWidget(view_.get());
        dialog_.AddWidget(frame_.get());
        SetGameScreen(this);
        game.SetMap(FourCharacterId(kTown));
        // What the fog of war hides lies beyond what the town's folk know.
        game.Map()->Explore(view_->centre_x(), view_->centre_y(), kKnownRadius);
        dialog_.Open(view_.get());
    }
    ~TownView() override { CloseScreen(); }

    void CloseScreen() override {
        if (!view_) return;
        dialog_.Close();
        if (CurrentGameScreen() == this) SetGameScreen(nullptr);
        if (commands_) {
            commands_->Connect(CommandSeams{});
            dialog_.RemoveWidget(commands_);
        }
        dialog_.RemoveWidget(frame_.get());
        dialog_.RemoveWidget(view_.get());
        commands_ = nullptr;
        frame_.reset();
        view_.reset();
    }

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
        if (dialog_.Update()) dialog_.Broadcast(MSG_IDLE, 0);
    }
    void ScrollMapViewAtEdges() override {
        if (!dialog_.IsFrozen()) ScrollAtEdges(*view_, frame_.get(), gui_mouse_x(), gui_mouse_y(), SCREEN_W, SCREEN_H);
    }
    void SaveMapView(SaveStream& stream) override { view_->Save(stream); }
    void LoadMapView(LoadStream& stream) override { view_->Load(stream); }

private:
    Dialog dialog_;
    MenuKey menu_key_;
    Commands* commands_ = nullptr;
    std::unique_ptr<MapView> view_;
    std::unique_ptr<MapFrame> frame_;
};

std::unique_ptr<InGameScreen> MakeTownView(Game& game) { return std::make_unique<TownView>(game); }

}  // namespace

void InstallTownView() {
    SetScriptChunkSource(ChunkOrEmpty);
    SetInGameScreenMaker(MakeTownView);
}
