// The script chunks of "lscripts.tpk": object n of the archive is chunk n,
// Lua source text.
#pragma once

#include <cstdint>
#include <string>

// Answers chunk n's text (from the host's chunk source, or the archive when
// it names none), or false when the archive keeps the entry empty
// or has no entry n.
// A missing archive or an entry that cannot be read is fatal, naming the
// archive and the entry.
bool FetchScriptChunk(int32_t n, std::string* text);
// The same from "lscripts.tpk" itself, whatever source the host names.
bool FetchArchiveScriptChunk(int32_t n, std::string* text);

// The chunk name scripts see in messages and tracebacks: "=lscripts.tpk#n".
std::string ScriptChunkName(int32_t n);
