#include "world/lsmngr.h"

#include <string>

#include "script/luachunks.h"
#include "script/luastate.h"
#include "support/slicer.h"

namespace {

constexpr size_t kFlagStep = 32;

}  // namespace

void LuaScriptManager::GrowToCover(size_t n) {
    if (n < flags_.size()) return;
    flags_.resize((n / kFlagStep + 1) * kFlagStep, 0);
}

void LuaScriptManager::Require(int32_t n) {
    if (n == -1 || HasRun(n)) return;
    // The index comes from data: the flags grow only for a chunk that exists.
    std::string text;
    if (!FetchScriptChunk(n, &text))
        Fatal("%s (%d): Error reading file: lscripts.tpk, no chunk %d", "src/lsmngr", __LINE__,
              static_cast<int>(n));
    GrowToCover(static_cast<size_t>(n));
    // A class chunk that does not run leaves the records that need it
    // without their class: the script's own message says where it failed.
    // Scripts that hold all the memory they may are no fault of the chunk's,
    // though: it runs again when a record next needs it.
    std::string error;
    bool out_of_memory = false;
    if (!RunScriptText(state_, text, ScriptChunkName(n).c_str(), &error, &out_of_memory)) {
        if (out_of_memory) {
            ReportScriptError(FormatString("lscripts chunk %d: %s", static_cast<int>(n), error.c_str()));
            return;
        }
        Fatal("%s (%d): Error in script %s: %s", "src/lsmngr", __LINE__, ScriptChunkName(n).c_str() + 1,
              error.c_str());
    }
    flags_[static_cast<size_t>(n)] = 1;
}

void LuaScriptManager::Save(SaveStream& stream) {
    Persistent::Save(stream);
    stream.Save32(static_cast<uint32_t>(flags_.size()));
    for (size_t n = 0; n < flags_.size(); ++n) {
        const bool ran_before = n < ran_before_.size() && ran_before_[n];
        stream.Save8(flags_[n] || ran_before ? 1 : 0);
    }
}

void LuaScriptManager::Load(LoadStream& stream) {
    Persistent::Load(stream);
    const uint32_t saved_count = stream.Load32();
    // Read the flags one by one so a forged count ends at the stream's end.
    ran_before_.clear();
    for (uint32_t i = 0; i < saved_count && stream.ok(); ++i) ran_before_.push_back(stream.Load8() != 0);
    if (stream.ok() && saved_count > 0) GrowToCover(saved_count - 1);
}
