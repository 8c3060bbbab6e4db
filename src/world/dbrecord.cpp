/*
 * Reads the fields of one database record through RecordReader, whose Take bounds every read by
 * the bytes left. The first overrun sets the reader's failure flag, and it stays set. The free
 * readers build on Word and Text and add checks of their own, failing the reader through Fail when
 * a class name or a text is not allowed. A caller therefore learns of every problem from ok()
 * alone.
 */
#include "world/dbrecord.h"

#include <cstring>

#include "support/byteorder.h"
#include "support/textcheck.h"

namespace {

// A script class is a global function of the scripts: its name is an
// identifier, or empty for none.
bool IsClassName(const std::string& name) {
    for (size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
        // The first character must be a letter or an underscore; later ones may also be digits.
        // Example: "a9" passes, "9a" fails, and an empty name passes because the loop never runs.
        if (!letter && !(i > 0 && c >= '0' && c <= '9')) return false;
    }
    return true;
}

bool IsText(const std::string& text) {
    // The text is accepted only when the prefix TextPrefixLength accepts covers all of it.
    return TextPrefixLength(reinterpret_cast<const uint8_t*>(text.data()), text.size()) == text.size();
}

}  // namespace

const uint8_t* RecordReader::Take(size_t size) {
    // Comparing against size_ - position_ cannot overflow, unlike position_ + size, because
    // position_ never passes size_.
    if (failed_ || size > size_ - position_) {
        failed_ = true;
        return nullptr;
    }
    const uint8_t* at = bytes_ + position_;
    position_ += size;
    return at;
}

int32_t RecordReader::Word() {
    const uint8_t* at = Take(4);
    return at ? static_cast<int32_t>(ReadLE32(at)) : 0;
}

std::string RecordReader::Text() {
    if (failed_) return std::string();
    // The search is bounded by the bytes left. At the record's end there is nothing to search, so
    // the read fails.
    const void* end = std::memchr(bytes_ + position_, 0, size_ - position_);
    if (!end) {
        failed_ = true;
        return std::string();
    }
    const size_t length = static_cast<size_t>(static_cast<const uint8_t*>(end) - (bytes_ + position_));
    std::string text(reinterpret_cast<const char*>(bytes_ + position_), length);
    // Example: the bytes "ab" followed by a NUL yield "ab" and move the position 3 bytes on.
    position_ += length + 1;
    return text;
}

DiceRecord RecordReader::Dice() {
    DiceRecord dice{};
    dice.count = Word();
    dice.sides = Word();
    dice.bonus = Word();
    return dice;
}

int32_t RecordReader::Count(int32_t count, size_t least_size) {
    // The product is taken in 64 bits. Example: 10 items of at least 4 bytes each need 40 bytes,
    // so 36 bytes left fail the reader.
    if (failed_ || count < 0 || static_cast<uint64_t>(count) * least_size > Left()) {
        failed_ = true;
        return 0;
    }
    return count;
}

void RecordReader::Skip(size_t size) { Take(size); }

bool IsTextPieces(const uint8_t* bytes, size_t size) {
    // A final NUL guarantees that every memchr below finds one, so end is never null.
    if (size == 0 || bytes[size - 1] != 0) return false;
    size_t start = 0;
    // Example: "a", NUL, NUL holds the pieces "a" and "", and both are accepted.
    while (start < size) {
        const auto* end = static_cast<const uint8_t*>(std::memchr(bytes + start, 0, size - start));
        const auto length = static_cast<size_t>(end - (bytes + start));
        if (TextPrefixLength(bytes + start, length) != length) return false;
        start += length + 1;
    }
    return true;
}

ScriptHead ReadScriptHead(RecordReader& in) {
    ScriptHead head;
    head.chunk = in.Word();
    head.class_name = in.Text();
    if (!IsClassName(head.class_name)) in.Fail();
    return head;
}

DamageRecord ReadDamageRecord(RecordReader& in) {
    DamageRecord damage;
    damage.kind = in.Word();
    // Only the low 16 bits of each word are kept.
    damage.a = static_cast<int16_t>(in.Word());
    damage.b = static_cast<int16_t>(in.Word());
    damage.c = static_cast<int16_t>(in.Word());
    damage.d = static_cast<int16_t>(in.Word());
    return damage;
}

RecordNames ReadRecordNames(RecordReader& in) {
    RecordNames names;
    names.name = in.Text();
    names.suffix = in.Text();
    names.plural = in.Text();
    names.prefix = in.Text();
    names.gender = in.Text();
    for (const std::string* text : {&names.name, &names.suffix, &names.plural, &names.prefix, &names.gender})
        if (!IsText(*text)) in.Fail();
    return names;
}
