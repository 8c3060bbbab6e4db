#include "lua/luachunks.h"

#include "support/slicer.h"

namespace {

// Until the archive layer is part of the program, the archive has no chunks.
bool FetchFromArchive(int32_t, std::string*) { return false; }

ScriptChunkSource& Source() {
    static ScriptChunkSource source = FetchFromArchive;
    return source;
}

}  // namespace

bool FetchScriptChunk(int32_t n, std::string* text) { return n >= 0 && Source()(n, text); }

void SetScriptChunkSource(ScriptChunkSource source) {
    Source() = source ? std::move(source) : ScriptChunkSource(FetchFromArchive);
}

std::string ScriptChunkName(int32_t n) { return FormatString("=lscripts.tpk#%d", n); }
