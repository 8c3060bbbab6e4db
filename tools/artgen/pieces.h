// Turning a scene into an archive picture anchored at a cell: the canvas
// just large enough for it, with the offsets of its top left corner.
#pragma once

#include "archive.h"
#include "scene.h"

namespace art {

// The scene drawn around the anchor; `outline` darkens its silhouette.
Frame RenderAnchored(const Scene& scene, float zoom = 1.0f, float outline = 0.25f);

// The frame as a one-picture item placed by its offsets ("DX  ", "DY  ").
void AnchoredImage(ArchiveDrawing& archive, int32_t index, const Frame& frame, Properties extra = {});

}  // namespace art
