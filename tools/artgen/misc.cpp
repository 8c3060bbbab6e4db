#include "drawings.h"
namespace art {
void DrawMisc(ArchiveDrawing&) {}
}  // namespace art
