// The data tools' JSON reader on untrusted bytes: a source that is not JSON,
// or whose values are not what a reader asks for, is a SourceError and
// nothing else. Every value is read as each kind in turn, then the whole
// file's check of unread members runs.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "scratchpath.h"
#include "writers/jsonsource.h"

namespace {

using jsonsource::Node;
using jsonsource::SourceError;

template <typename Read>
void Try(Read read) {
    try {
        read();
    } catch (const SourceError& error) {
        if (error.text.empty()) std::abort();
    }
}

void ReadEverything(const Node& node, int depth) {
    if (depth > 64) return;
    Try([&] { node.Number(); });
    Try([&] { node.IntegerIn(-1000, 1000); });
    Try([&] { node.Word(); });
    Try([&] { node.Text(); });
    Try([&] { node.Flag(); });
    if (node.value().is_array()) {
        for (size_t i = 0; i < node.Size(); ++i) ReadEverything(node[i], depth + 1);
        Try([&] { node[node.Size()]; });
    }
    if (node.value().is_object()) {
        Try([&] { node.CheckAllRead(); });
        // Members read, but for the first, so that the whole file's check
        // has something to find.
        bool first = true;
        for (const auto& item : node.value().items()) {
            if (first) {
                first = false;
                continue;
            }
            ReadEverything(node[item.key().c_str()], depth + 1);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* path = fuzz::ScratchPath("jsonsource_fuzz");
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                   static_cast<std::streamsize>(size));
    try {
        const jsonsource::Document document = jsonsource::Document::Read(path);
        ReadEverything(document.Root(), 0);
        document.CheckAllRead();
    } catch (const SourceError& error) {
        if (error.text.rfind(path, 0) != 0) std::abort();  // every message names the file
    }
    return 0;
}
