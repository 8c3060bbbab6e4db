/*
 * Gives an entity's spell target kind, or -1 if it is no spell.
 */
#include "t2wdgts/spelltargets.h"

#include "items/spell.h"

int32_t WorldSpellTargetKind(const Entity* spell) {
    const auto* known = dynamic_cast<const Spell*>(spell);
    return known ? known->target_kind() : -1;
}
