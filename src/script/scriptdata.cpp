/*
 * Writes and reads a script's saved value list. The start word goes straight into the stream and
 * the rest into one packed chunk, which the reader walks in the same order. A damaged record fails
 * the stream instead of yielding guessed values.
 */
#include "script/scriptdata.h"

#include "support/persistent.h"

namespace {

// The type word written before each value; these numbers are part of the saved format.
enum ValueType : uint32_t {
    kNumber = 0,
    kString = 1,
};

void SaveValue(SaveStream& chunk, const ScriptValue& value) {
    if (const int32_t* number = std::get_if<int32_t>(&value)) {
        chunk.Save32(kNumber);
        chunk.Save32Signed(*number);
        return;
    }
    chunk.Save32(kString);
    chunk.SaveString(std::get<std::string>(value));
}

// Reads values until the count is reached or the chunk fails; an unknown
// type fails it at once, since nothing after it can be placed.
void LoadValues(LoadStream& chunk, std::vector<LoadedValue>* values) {
    const uint32_t count = chunk.Load32();
    // Stopping once the chunk fails keeps a damaged count from driving a long run of failed reads.
    for (uint32_t i = 0; i < count && chunk.ok(); ++i) {
        const uint32_t type = chunk.Load32();
        if (type == kNumber)
            values->emplace_back(chunk.Load32Signed());
        else if (type == kString)
            values->push_back(chunk.LoadCheckedString());
        else
            chunk.Fail();
    }
    // Checked after the values, so a count that disagrees with the values actually written lands
    // on a wrong word and fails.
    chunk.ExpectWord(kScriptDataEnd);
}

}  // namespace

void SaveScriptData(SaveStream& stream, const std::vector<ScriptValue>& values) {
    stream.Save32(kScriptDataStart);
    SavePackedChunk(stream, [&values](SaveStream& chunk) {
        chunk.Save32(static_cast<uint32_t>(values.size()));
        for (const ScriptValue& value : values) SaveValue(chunk, value);
        chunk.Save32(kScriptDataEnd);
    });
}

std::optional<std::vector<LoadedValue>> LoadScriptData(LoadStream& stream) {
    stream.ExpectWord(kScriptDataStart);
    std::vector<LoadedValue> values;
    LoadPackedChunk(stream, [&values](LoadStream& chunk) { LoadValues(chunk, &values); });
    // Judged by the outer stream alone, whether the start word or the chunk's contents went wrong.
    if (!stream.ok()) return std::nullopt;
    return values;
}
