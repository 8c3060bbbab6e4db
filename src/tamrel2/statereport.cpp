/*
 * Writes the state report's line for the end-to-end tests: ReportGameState reads the game tick,
 * the main dialog's map view and the current map, and prints to standard error a head followed by
 * one entry per living character on that map. A static last tick keeps it to one line per game
 * tick, and StateReportWanted reads the environment once for the whole run.
 */
#include "tamrel2/statereport.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "chars/char.h"
#include "chars/party.h"
#include "game/game.h"
#include "game/itemmngr.h"
#include "map/worldmap.h"
#include "support/gametimer.h"
#include "t2dlgs/gamestart.h"
#include "t2dlgs/maindlg.h"
#include "t2wdgts/mapview.h"
#include "world/scenaric.h"

namespace {

// Four characters from the id, high byte first; any byte outside the printable range (space,
// control bytes, 127 and above, whether char is signed or not) becomes '_', so the field never
// splits the line.
std::string MapLetters(uint32_t id) {
    std::string letters;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = static_cast<char>((id >> shift) & 0xFF);
        letters += c > ' ' && c < 127 ? c : '_';
    }
    return letters;
}

std::string CharacterEntry(const Character& c) {
    char entry[96];
    std::snprintf(entry, sizeof entry, " | %d %d %d %d %d %d %d %d ", static_cast<int>(c.database_index()),
                  static_cast<int>(c.position().x), static_cast<int>(c.position().y), static_cast<int>(c.GetHP()),
                  c.party_flag() ? 1 : 0, Party::IsAnyMemberHostileTo(&c) ? 1 : 0, c.figure().walking() ? 1 : 0,
                  c.scheduled_actions().empty() ? 0 : 1);
    // The name is appended after the fixed part, so the 96-byte buffer never cuts it.
    return entry + c.GetName();
}

}  // namespace

bool StateReportWanted() {
    static const bool wanted = std::getenv("TAMREL_STATE_REPORT") != nullptr;
    return wanted;
}

void ReportGameState(const Game& game) {
    // Shared across calls: a second frame drawn within the same tick writes nothing.
    static int32_t last_tick = -1;
    const int32_t tick = GameTimer::game_ticks.load();
    const auto* screen = dynamic_cast<const MainDialog*>(CurrentInGameScreen());
    const MapView* view = screen ? screen->GetMapView() : nullptr;
    const WorldMap* map = game.Map();
    if (!StateReportWanted() || tick == last_tick || !view || !map || !map->HasMap()) return;
    last_tick = tick;
    int32_t ax = 0, ay = 0;
    // The anchor of square (0, 0) in view coordinates; adding the view's own position gives screen
    // coordinates.
    view->CellToView(0, 0, &ax, &ay);
    char head[96];
    std::snprintf(head, sizeof head, "state %d %s %d %d %d", static_cast<int>(tick), MapLetters(map->map_id()).c_str(),
                  IsScenaricControlPending() ? 1 : 0, static_cast<int>(view->GetX() + ax),
                  static_cast<int>(view->GetY() + ay));
    std::string line = head;
    const auto& characters = game.Items()->Characters();
    for (int32_t i = 0; i < characters.Count(); ++i) {
        const Character* c = characters.At(i);
        if (c && !c->dead() && c->GetHP() > 0 && c->position().map == map->map_id()) line += CharacterEntry(*c);
    }
    std::fprintf(stderr, "%s\n", line.c_str());
}
