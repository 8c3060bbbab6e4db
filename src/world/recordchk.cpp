/*
 * Validates the script chunk and picture a record names, stopping the program through Fatal with
 * the record's file and number when one is missing.
 */
#include "world/recordchk.h"

#include <string>

#include "script/luachunks.h"
#include "support/slicer.h"
#include "world/sprmngr.h"

void RecordFault(const RecordPlace& place, int line, const char* what) {
    Fatal("%s (%d): Error reading file: %s, record %d: %s", place.unit, line, place.data_file,
          static_cast<int>(place.record), what);
}

void CheckRecordScriptChunk(const RecordPlace& place, int32_t chunk) {
    std::string text;
    // Any other negative chunk fails without a lookup.
    if (chunk == -1 || (chunk >= 0 && FetchScriptChunk(chunk, &text))) return;
    RecordFault(place, __LINE__, FormatString("its script chunk %d does not exist", static_cast<int>(chunk)).c_str());
}

void CheckRecordPicture(const RecordPlace& place, const SpriteManager& sprites, int32_t picture) {
    // When the archive file itself is not found, ArchiveLacks answers false and the picture
    // passes.
    if (picture == -1 || !sprites.ArchiveLacks(picture)) return;
    RecordFault(place, __LINE__, FormatString("its picture %d does not exist", static_cast<int>(picture)).c_str());
}
