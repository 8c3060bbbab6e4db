#include "items/magicchk.h"

#include "script/luachunks.h"
#include "support/slicer.h"
#include "support/textcheck.h"
#include "world/sprmngr.h"

namespace {

bool IsText(const std::string& text) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    return TextPrefixLength(bytes, text.size()) == text.size();
}

// One text and its NUL.
bool IsDescription(const std::vector<uint8_t>& bytes) {
    return !bytes.empty() && bytes.back() == 0 && TextPrefixLength(bytes.data(), bytes.size() - 1) == bytes.size() - 1;
}

bool IsChunkOrNone(int32_t chunk) {
    std::string text;
    return chunk == -1 || (chunk >= 0 && FetchScriptChunk(chunk, &text));
}

}  // namespace

void CheckMagicRecord(const MagicRecordCheck& check, const std::string& name, int32_t icon, const ScriptHead& script,
                      const std::vector<uint8_t>& description) {
    const int id = static_cast<int>(check.id);
    if (name.empty() || !IsText(name) || !IsText(script.class_name))
        Fatal("%s (%d): Error reading file: %s, record %d: its name is not text", check.unit, __LINE__,
              check.data_file, id);
    if (icon != -1 && ObjectSprites().ArchiveLacks(icon))
        Fatal("%s (%d): Error reading file: %s, record %d: its picture is not in %s", check.unit, __LINE__,
              check.data_file, id, ObjectSprites().GetArchive());
    if (!IsChunkOrNone(script.chunk))
        Fatal("%s (%d): Error reading file: %s, record %d: lscripts.tpk has no chunk %d", check.unit, __LINE__,
              check.data_file, id, static_cast<int>(script.chunk));
    if (!IsDescription(description))
        Fatal("%s (%d): Error reading file: %s, record %d: its description is not text", check.unit, __LINE__,
              check.description_file, id);
}
