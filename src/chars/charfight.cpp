// A character's side of the fight groups and its known enemies. Its own
// lists and the manager's arrays change together, so that the two never
// disagree on who stands with whom.
#include <algorithm>
#include <vector>

#include "chars/char.h"
#include "chars/fightmngr.h"

namespace {

bool Contains(const std::vector<int32_t>& list, int32_t value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// The last entry moves into the hole.
void RemoveValue(std::vector<int32_t>& list, int32_t value) {
    const auto found = std::find(list.begin(), list.end(), value);
    if (found == list.end()) return;
    *found = list.back();
    list.pop_back();
}

}  // namespace

bool Character::JoinFightGroup(FightManager& fights, int32_t group) {
    if (!fights.AddMember(this, group)) return false;
    if (!Contains(member_of_, group)) member_of_.push_back(group);
    return true;
}

void Character::LeaveFightGroup(FightManager& fights, int32_t group) {
    RemoveValue(member_of_, group);
    fights.RemoveMember(this, group);
}

bool Character::ProtectFightGroup(FightManager& fights, int32_t group) {
    if (!fights.AddProtector(this, group)) return false;
    if (!Contains(protected_, group)) protected_.push_back(group);
    return true;
}

void Character::StopProtectingFightGroup(FightManager& fights, int32_t group) {
    RemoveValue(protected_, group);
    fights.RemoveProtector(this, group);
}

void Character::ForgetEnemy(const Character* enemy) {
    for (size_t i = 0; i < known_enemies_.size(); ++i) {
        if (!known_enemies_[i].Is(enemy)) continue;
        known_enemies_[i] = known_enemies_.back();
        known_enemies_.pop_back();
        return;
    }
}
