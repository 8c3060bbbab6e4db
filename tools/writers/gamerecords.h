// The bytes of character, object and map-fixture records, as the game's parsers read
// them (charrec.h, objrec.h): the record tool writes its databases with these
// and the tests their fixtures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "chars/charrec.h"
#include "map/dmi.h"
#include "game/misslrec.h"
#include "items/objrec.h"
#include "items/spellrec.h"

// The fixed block's three count words are written from the record's lists.
std::vector<uint8_t> CharacterRecordBytes(const CharacterRecord& record);

// The damage ramp is written for weapon classes only, as the parser reads it.
std::vector<uint8_t> ObjectRecordBytes(const ObjectRecord& record);

// Potions and spells, each in its own order of fields.
std::vector<uint8_t> PotionRecordBytes(const PotionRecord& record);
std::vector<uint8_t> SpellRecordBytes(const SpellRecord& record);
// The head, the script part, then the light or the word that says there is
// none.
std::vector<uint8_t> MissileRecordBytes(const MissileRecord& record);

// Each piece and its NUL, then the empty piece that ends them. Pieces must
// not be empty or hold a NUL.
std::vector<uint8_t> DescriptionBytes(const std::vector<std::string>& pieces);

// The footprint mask, then the script head.
std::vector<uint8_t> DmiRecordBytes(const DmiRecord& record);

// A text and its NUL.
std::vector<uint8_t> TextBytes(const std::string& text);
