#include "drawings.h"
namespace art {
void DrawFringes(ArchiveDrawing&) {}
}  // namespace art
