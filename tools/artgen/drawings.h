// The drawings of the archives. Each file draws one archive (or one part of
// one); the table in drawings.cpp names them, so a new archive's drawing is
// a new file and one line there.
#pragma once

#include "archive.h"

namespace art {

using DrawFunction = void (*)(ArchiveDrawing& archive);

struct ArchiveDrawer {
    const char* archive;  // the file name in the game directory
    DrawFunction draw;
};

// Every drawer, in drawing order; several may fill one archive.
const std::vector<ArchiveDrawer>& Drawers();

void DrawFloors(ArchiveDrawing& archive);
void DrawFringes(ArchiveDrawing& archive);
void DrawFigures(ArchiveDrawing& archive);
void DrawObjects(ArchiveDrawing& archive);
void DrawMisc(ArchiveDrawing& archive);
void DrawCursors(ArchiveDrawing& archive);
void DrawWidgetSkin(ArchiveDrawing& archive);

}  // namespace art
