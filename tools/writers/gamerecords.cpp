/*
 * Serialises the game's record types into byte vectors: integers go out through Word and texts as
 * zero-terminated bytes, and each record writer emits its fields in one fixed order built from
 * shared helpers for dice, script heads, name sets, damage, inventory and affects. No lengths or
 * offsets are written for texts, so a reader must follow the same order field by field.
 */
#include "writers/gamerecords.h"

#include "support/byteorder.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Every value, 16-bit ones included, is widened to int32_t and written as one word.
void Word(Bytes& out, int32_t value) { AppendLE(out, static_cast<uint32_t>(value)); }

void Text(Bytes& out, const std::string& text) {
    out.insert(out.end(), text.begin(), text.end());
    // The terminating zero is the text's only delimiter.
    out.push_back(0);
}

void Dice(Bytes& out, const DiceRecord& dice) {
    Word(out, dice.count);
    Word(out, dice.sides);
    Word(out, dice.bonus);
}

void Head(Bytes& out, const ScriptHead& head) {
    Word(out, head.chunk);
    Text(out, head.class_name);
}

void Names(Bytes& out, const RecordNames& names) {
    // Always five texts in this order; an empty one is a lone zero byte.
    for (const std::string* text : {&names.name, &names.suffix, &names.plural, &names.prefix, &names.gender})
        Text(out, *text);
}

void Damage(Bytes& out, const DamageRecord& damage) {
    Word(out, damage.kind);
    for (int16_t value : {damage.a, damage.b, damage.c, damage.d}) Word(out, value);
}

void InventoryEntryBytes(Bytes& out, const InventoryEntry& entry) {
    Word(out, entry.chance);
    Word(out, entry.kind);
    // Only the objects kind writes a choice list; every other kind writes just the coin dice.
    if (entry.kind != kInventoryObjects) {
        Dice(out, entry.coins);
        return;
    }
    Word(out, static_cast<int32_t>(entry.choices.size()));
    Word(out, entry.mode);
    for (const InventoryChoice& choice : entry.choices) {
        Dice(out, choice.count);
        Word(out, choice.object_id);
    }
}

void AffectBytes(Bytes& out, const Affect& affect) {
    Word(out, affect.type);
    // p1 and p2 are single bytes, padded with two zero bytes.
    out.insert(out.end(), {affect.p1, affect.p2, 0, 0});
    Word(out, affect.duration);
}

}  // namespace

Bytes CharacterRecordBytes(const CharacterRecord& record) {
    std::array<int32_t, kCharFixedWords> fixed = record.fixed;
    // The three count words are overwritten with the real list sizes, so they always match the
    // entries written below, whatever `fixed` held.
    fixed[kCharAffectCount] = static_cast<int32_t>(record.affects.size());
    fixed[kCharInventoryEntryCount] = static_cast<int32_t>(record.inventory.size());
    fixed[kCharSpellEntryCount] = static_cast<int32_t>(record.spells.size());
    Bytes out;
    for (int32_t word : fixed) Word(out, word);
    Head(out, record.script);
    for (const DiceRecord& stat : record.stats) Dice(out, stat);
    for (const DiceRecord& skill : record.skills) Dice(out, skill);
    Names(out, record.names);
    for (const InventoryEntry& entry : record.inventory) InventoryEntryBytes(out, entry);
    for (const SpellEntry& entry : record.spells) {
        Word(out, entry.chance);
        Word(out, static_cast<int32_t>(entry.spell_ids.size()));
        for (int32_t id : entry.spell_ids) Word(out, id);
    }
    for (const Affect& affect : record.affects) AffectBytes(out, affect);
    for (int32_t channel : {record.red, record.green, record.blue}) Word(out, channel);
    Damage(out, record.attack);
    return out;
}

Bytes ObjectRecordBytes(const ObjectRecord& record) {
    Bytes out;
    for (int32_t word : record.fixed) Word(out, word);
    Head(out, record.script);
    Word(out, record.icon);
    Names(out, record.names);
    // Damage is written only for weapon classes, as a default DamageRecord when none is set.
    if (IsWeaponClass(record.fixed[kObjClass])) Damage(out, record.damage.value_or(DamageRecord{}));
    // A 1 or 0 flag word, followed by six light words only when a light is set.
    Word(out, record.light ? 1 : 0);
    if (record.light) {
        const LightRecord& light = *record.light;
        for (int32_t word : {light.red, light.green, light.blue, light.radius_index, light.intensity, light.always_lit})
            Word(out, word);
    }
    return out;
}

Bytes DescriptionBytes(const std::vector<std::string>& pieces) {
    Bytes out;
    for (const std::string& piece : pieces) Text(out, piece);
    // An extra zero byte ends the list, so an empty list is a single zero.
    out.push_back(0);
    return out;
}

Bytes TextBytes(const std::string& text) {
    Bytes out;
    Text(out, text);
    return out;
}

Bytes DmiRecordBytes(const DmiRecord& record) {
    Bytes out;
    Word(out, record.footprint);
    Head(out, record.script);
    return out;
}

Bytes PotionRecordBytes(const PotionRecord& record) {
    Bytes out;
    for (int32_t word : record.fixed) Word(out, word);
    Head(out, record.script);
    Text(out, record.name);
    Word(out, record.icon);
    return out;
}

Bytes SpellRecordBytes(const SpellRecord& record) {
    Bytes out;
    for (int32_t word : record.fixed) Word(out, word);
    Head(out, record.script);
    Word(out, record.icon);
    Text(out, record.name);
    return out;
}

Bytes MissileRecordBytes(const MissileRecord& record) {
    Bytes out;
    for (int32_t word : {record.speed, record.rotating, record.sprite, record.collision}) Word(out, word);
    Head(out, record.script);
    if (!record.light) {
        // Without a light, one kNoMissileLight word stands where the five light words would go.
        Word(out, static_cast<int32_t>(kNoMissileLight));
        return out;
    }
    const MissileLightRecord& light = *record.light;
    for (int32_t word : {light.red, light.green, light.blue, light.radius_index, light.intensity}) Word(out, word);
    return out;
}
