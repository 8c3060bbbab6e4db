#include "drawings.h"
namespace art {
void DrawObjects(ArchiveDrawing&) {}
}  // namespace art
