/*
 * Renders a scene onto a canvas sized to its screen bounds, with the world origin at pixel (-left,
 * -top). It stores the picture in an archive with left and top written as DX and DY, ahead of any
 * extra properties.
 */
#include "pieces.h"

#include <string>

namespace art {

Frame RenderAnchored(const Scene& scene, float zoom, float outline) {
    int left, top, right, bottom;
    scene.Bounds(zoom, &left, &top, &right, &bottom);
    Canvas picture(right - left, bottom - top);
    scene.Render(picture, static_cast<float>(-left), static_cast<float>(-top), zoom);
    if (outline > 0) picture.Outline(outline);
    return {picture, left, top};
}

void AnchoredImage(ArchiveDrawing& archive, int32_t index, const Frame& frame, Properties extra) {
    Properties properties = {{"DX", std::to_string(frame.hot_x)}, {"DY", std::to_string(frame.hot_y)}};
    properties.insert(properties.end(), extra.begin(), extra.end());
    archive.Image(index, frame.picture, properties);
}

}  // namespace art
