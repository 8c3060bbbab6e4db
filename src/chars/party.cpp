#include "chars/party.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "chars/char.h"
#include "host/cmdqueue.h"
#include "host/dialog.h"
#include "game/game.h"
#include "game/itemmngr.h"
#include "map/pathfind.h"
#include "world/playrmsg.h"
#include "host/screenseam.h"
#include "support/slicer.h"
#include "map/worldmap.h"

namespace {

constexpr int32_t kMaskBits = 32;
// How far, in whole squares, a member may stand from the leader to join
// him when the party regroups.
constexpr int32_t kMeetingReach = 6;
// A line break in a box's text, and the blank after it.
constexpr char kBoxLineBreak[] = "\x01 ";

// The game whose party the functions without a game of their own mean: the
// selection, which the player's commands and the screen share, is the
// running game's.
Game* Running() { return CurrentGame(); }

const ReferringList<Character>* Members(const Game* game) {
    return game && game->Items() ? &game->Items()->Party() : nullptr;
}

// Null at a hole a walk left, and for a member that waits for deletion.
Character* MemberAt(const Game* game, int32_t index) {
    const ReferringList<Character>* members = Members(game);
    Character* member = members ? members->At(index) : nullptr;
    return member && !member->dead() ? member : nullptr;
}

int32_t MemberCount(const Game* game) {
    const ReferringList<Character>* members = Members(game);
    return members ? std::min(members->Count(), kMaskBits) : 0;
}

// The lowest bit of the mask that names a member; -1 when none does.
int32_t FirstNamedIndex(const Game* game, uint32_t mask) {
    for (int32_t i = 0; i < MemberCount(game); ++i)
        if (((mask >> i) & 1u) && MemberAt(game, i)) return i;
    return -1;
}

// Whether its square lies within the game's map's width and height, on
// whichever map it stands.
bool InsideCurrentMap(const Game* game, const Character& character) {
    const WorldMap* world = MapOf(game);
    return world && world->Contains(character.position().x, character.position().y);
}

bool OnCurrentMap(const Game* game, const Character& character) {
    const WorldMap* world = MapOf(game);
    const Position& at = character.position();
    return world && world->HasMap() && at.map == world->map_id() && world->Contains(at.x, at.y);
}

bool SharesAnyGroup(const std::vector<int32_t>& a, const std::vector<int32_t>& b) {
    for (int32_t group : a)
        if (std::find(b.begin(), b.end(), group) != b.end()) return true;
    return false;
}

bool Knows(const Character& knower, const Character* other) { return knower.KnowsAsEnemy(other); }

// Distance in whole squares, as ranges count it.
int32_t SquareDistance(const Position& a, const Position& b) {
    const int64_t dx = std::abs(int64_t{a.x} - b.x), dy = std::abs(int64_t{a.y} - b.y);
    return static_cast<int32_t>(std::min<int64_t>((5 * std::max(dx, dy) + 2 * std::min(dx, dy)) / 5, INT32_MAX));
}

// Why a member cannot join the leader, as the line that says so; empty when
// it can, and then `way` holds its path (null when it stands there).
std::string ReasonNotToMeet(const Game& game, Character& member, const Character& leader,
                            std::unique_ptr<Path>* way) {
    const std::string name = member.GetName();
    if (member.position().map != leader.position().map) return FormatString("%s is on another map", name.c_str());
    if (!OnCurrentMap(&game, member) || SquareDistance(member.position(), leader.position()) > kMeetingReach)
        return FormatString("%s is too far from the meeting area", name.c_str());
    PathFinder& paths = game.Map()->Paths();
    PathResult result = paths.FindPath(member.position().x, member.position().y, leader.position().x,
                                       leader.position().y, &member, true);
    if (result.code == kNoPath) return FormatString("%s can't find a path to the meeting area", name.c_str());
    *way = std::move(result.path);
    return std::string();
}

// The current game's party and the one selection mask.
class GamePartySelection : public PartySelection {
public:
    int32_t Size() override {
        const ReferringList<Character>* members = Members(Running());
        return members ? members->Count() : 0;
    }
    int32_t IndexOf(const Entity* character) override {
        const auto* member = dynamic_cast<const Character*>(character);
        const ReferringList<Character>* members = Members(Running());
        return member && members ? members->IndexOf(member) : -1;
    }
    uint32_t GetSelection() override { return Party::GetSelection(); }
};

}  // namespace

namespace Party {

PartySelection& ThePartySelection() {
    static GamePartySelection selection;
    return selection;
}


uint32_t GetSelection() { return Running() ? Running()->selection() : 0; }
void StoreSelection(uint32_t mask) {
    if (Game* game = Running()) game->set_selection(mask);
}

Character* GetFirstSelected() { return MemberAt(Running(), GetFirstSelectedIndex()); }
int32_t GetFirstSelectedIndex() { return FirstNamedIndex(Running(), GetSelection()); }

uint32_t RestrictSelectionToMap(uint32_t mask) {
    const Game* game = Running();
    const int32_t first = FirstNamedIndex(game, mask);
    if (first < 0) return 0;
    const uint32_t map = MemberAt(game, first)->position().map;
    for (int32_t i = first + 1; i < MemberCount(game); ++i) {
        const Character* member = MemberAt(game, i);
        if (((mask >> i) & 1u) && member && member->position().map != map) mask &= ~(1u << i);
    }
    return mask;
}

void SetSelection(uint32_t mask) {
    const Game* game = Running();
    const int32_t first = FirstNamedIndex(game, mask);
    if (first >= 0) {
        const uint32_t map = MemberAt(game, first)->position().map;
        for (int32_t i = first + 1; i < MemberCount(game); ++i) {
            const Character* member = MemberAt(game, i);
            if (!((mask >> i) & 1u) || !member) continue;
            if (member->position().map != map || !InsideCurrentMap(game, *member)) mask &= ~(1u << i);
        }
    }
    StoreSelection(mask);
    if (GameScreen* screen = CurrentGameScreen()) screen->ShowSelection(mask);
}

bool IsAnyMemberHostileTo(const Character* character) {
    const Game* game = Running();
    for (int32_t i = 0; i < MemberCount(game); ++i) {
        const Character* member = MemberAt(game, i);
        if (member && (Knows(*member, character) || (character && Knows(*character, member)))) return true;
    }
    return false;
}

bool IsAnyMemberAlliedTo(const Character* character) {
    if (!character) return false;
    const Game* game = Running();
    for (int32_t i = 0; i < MemberCount(game); ++i) {
        const Character* member = MemberAt(game, i);
        if (!member) continue;
        if (SharesAnyGroup(member->protected_groups(), character->member_of()) ||
            SharesAnyGroup(character->protected_groups(), member->member_of()))
            return true;
    }
    return false;
}

void RefreshPortraits() { RefreshPortraits(Running()); }

void RefreshPortraits(Game* game) {
    if (!game) return;
    if (GameScreen* screen = CurrentGameScreen()) screen->RefreshPortraits();
    // During a walk the members that left are holes in the list until its
    // end.
    for (int32_t i = 0; i < MemberCount(game); ++i)
        if (MemberAt(game, i)) return;
    if (GameDialogs* dialogs = GetGameDialogs()) dialogs->Message("All thy party is dead, adventurer");
    // Ended without asking again.
    if (CommandQueue* commands = game->Commands()) commands->Post(CommandCode::kEndGame, 1, 0, 0);
}

int32_t Regroup(Game& game) {
    Character* leader = MemberAt(&game, 0);
    if (!leader) return 1;
    std::string text = std::string("The following party members are not close enough to join back the party:") +
                       kBoxLineBreak;
    std::vector<Character*> failed;
    std::vector<std::pair<WorldRef<Character>, std::unique_ptr<Path>>> walkers;
    for (int32_t i = 0; i < MemberCount(&game); ++i) {
        Character* member = MemberAt(&game, i);
        if (!member) continue;
        std::unique_ptr<Path> way;
        const std::string reason = ReasonNotToMeet(game, *member, *leader, &way);
        if (reason.empty()) {
            walkers.emplace_back(WorldRef<Character>(member), std::move(way));
            continue;
        }
        failed.push_back(member);
        text += reason + kBoxLineBreak;
    }
    if (!failed.empty()) {
        if (failed.size() == 1)
            text += FormatString("%s will be removed from the party before joining back", failed[0]->GetName().c_str());
        else
            text += "They will be removed from the party before joining back";
        GameDialogs* dialogs = GetGameDialogs();
        if (!dialogs || dialogs->OkCancel(text) != kModalOk) return 0;
        for (Character* member : failed) member->LeaveParty();
        RefreshPortraits(&game);
    }
    // A step's hooks may take a member away before its own turn.
    for (auto& [member, way] : walkers)
        if (way && member.Get()) member.Get()->StartWalking(std::move(way));
    return 1;
}

}  // namespace Party
