// The program's whole start-up and a new game of the demonstration, shown in
// three weathers of the town, each held until a key is pressed:
//   view <x> <y> <w> <h>           the map view's rectangle
//   clear ready                    a dry day
//   rain drops <n>, rain ready     the same picture with a full rain over
//                                  it (nothing else of the world moved)
//   snow drops <n>, snow ready     a winter day of steady snow, reached by
//                                  playing on until the field is full
// and then ends the game and the program.
#include <allegro.h>

#include <cstdint>
#include <cstdio>

#include "game/game.h"
#include "map/precip.h"
#include "map/sky.h"
#include "map/worldmap.h"
#include "support/gametimer.h"
#include "t2dlgs/gamestart.h"
#include "t2dlgs/maindlg.h"
#include "t2wdgts/mapview.h"
#include "tamrel2/init.h"
#include "tamrel2/mainloop.h"
#include "world/calendar.h"

namespace {

void RunFrames(int count) {
    for (int i = 0; i < count; ++i) RunFrame(CurrentGameFrame());
}

void WaitForKey() {
    clear_keybuf();
    while (!keypressed()) rest(10);
    clear_keybuf();
}

Sky& TownSky() { return *CurrentGame()->GetSky(CurrentGame()->Map()->environment()); }

// Today, all day long, `what` falls steadily (nothing when kNone).
void SetTodaysWeather(Precipitation what) {
    Sky& sky = TownSky();
    Sky::State state = sky.state();
    const bool falls = what != Precipitation::kNone;
    state.weather_kind = falls ? Sky::kPrecipitating : Sky::kClear;
    state.precipitation_class = falls ? Sky::kSteady : Sky::kNoPrecipitation;
    state.window_start = 0;
    state.duration = falls ? 24 : 0;
    state.duration_in_hours = 1;
    state.snow = what == Precipitation::kSnow;
    state.heavy = 0;
    state.wind = 1;
    if (what == Precipitation::kSnow) {
        state.temperature = 20;
        state.temperature_class = 0;
    }
    sky.set_state(state);
}

}  // namespace

int main() {
    SetQuietMode(true);
    InitProgram();
    CreateGame();
    RunFrames(20);

    // The world stands still from here to the rain, so that the two
    // pictures differ only by the drops.
    GameTimer::pause_flag = 1;
    SetTodaysWeather(Precipitation::kNone);
    ThePrecipitation().Clear();
    CurrentGame()->Draw();
    const MapView* view = dynamic_cast<MainDialog&>(*CurrentInGameScreen()).GetMapView();
    std::printf("view %d %d %d %d\nclear ready\n", view->GetX(), view->GetY(), view->GetWidth(), view->GetHeight());
    std::fflush(stdout);
    WaitForKey();

    SetTodaysWeather(Precipitation::kRain);
    PrecipitationField& field = ThePrecipitation();
    const Sky& sky = TownSky();
    field.Follow(sky.GetPrecipitationAt(CurrentGame()->GetCalendar()->GetRound()), sky.precipitation_class(),
                 sky.wind());
    for (int tick = 0; tick < 400; ++tick) field.Update();
    CurrentGame()->Draw();
    std::printf("rain drops %d\nrain ready\n", field.count());
    std::fflush(stdout);
    WaitForKey();

    // A winter day: the game's own ticks let the snow thicken.
    GameTimer::pause_flag = 0;
    CurrentGame()->GetCalendar()->SetDate(1, 0, 1, 12, 0, 0);
    SetTodaysWeather(Precipitation::kSnow);
    while (field.type() != Precipitation::kSnow || field.count() < field.target()) RunFrames(1);
    RunFrames(5);
    std::printf("snow drops %d\nsnow ready\n", field.count());
    std::fflush(stdout);
    WaitForKey();

    EndCurrentGame();
    ShutdownGame();
}
