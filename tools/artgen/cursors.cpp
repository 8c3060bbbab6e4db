#include "drawings.h"
namespace art {
void DrawCursors(ArchiveDrawing&) {}
}  // namespace art
