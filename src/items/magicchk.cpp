/*
 * Checks a potion's or spell's record before its object is built. The name must be nonempty text,
 * the script class name text, the icon is checked against the objects' sprites and the chunk
 * against the scripts, and the description must be text ending in a NUL. Each failure goes to
 * RecordFault with the data file or the description file as its place.
 */
#include "items/magicchk.h"

#include "support/textcheck.h"
#include "world/recordchk.h"
#include "world/sprmngr.h"

namespace {

bool IsText(const std::string& text) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    // Text only when the whole string is a text prefix; an empty string passes, hence the separate
    // empty check on the name.
    return TextPrefixLength(bytes, text.size()) == text.size();
}

// One text and its NUL.
bool IsDescription(const std::vector<uint8_t>& bytes) {
    // For "ab" plus a NUL (size 3), the first 2 bytes must all be text.
    return !bytes.empty() && bytes.back() == 0 && TextPrefixLength(bytes.data(), bytes.size() - 1) == bytes.size() - 1;
}

}  // namespace

void CheckMagicRecord(const MagicRecordCheck& check, const std::string& name, int32_t icon, const ScriptHead& script,
                      const std::vector<uint8_t>& description) {
    const RecordPlace place{check.unit, check.data_file, check.id};
    if (name.empty() || !IsText(name) || !IsText(script.class_name))
        RecordFault(place, __LINE__, "its name is not text");
    CheckRecordPicture(place, ObjectSprites(), icon);
    CheckRecordScriptChunk(place, script.chunk);
    if (!IsDescription(description))
        RecordFault({check.unit, check.description_file, check.id}, __LINE__, "its description is not text");
}
