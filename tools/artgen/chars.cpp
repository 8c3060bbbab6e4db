#include "drawings.h"
namespace art {
void DrawFigures(ArchiveDrawing&) {}
}  // namespace art
