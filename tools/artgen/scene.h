// A small scene of boxes, spheres and capsules drawn in the map's
// projection (2:1 isometric, a tile 24 units on a side, Z up), lit from the
// upper left. Walls, doors, figures and objects are built from these shapes,
// so every picture gets the same light and perspective.
//
// World axes follow the map: +X is a step along the map's x (down and right
// on screen), +Y along its y (down and left), +Z up. A cell spans -12..12 in
// X and Y around its anchor.
#pragma once

#include <cstdint>
#include <vector>

#include "canvas.h"

namespace art {

struct Vec {
    float x = 0, y = 0, z = 0;
};
Vec operator+(Vec a, Vec b);
Vec operator-(Vec a, Vec b);
Vec operator*(Vec a, float k);
float Dot(Vec a, Vec b);
Vec Normalised(Vec v);

enum class Pattern { kPlain, kBricks, kPlanks, kCloth, kLeaves, kMetal, kGlass };

struct Material {
    Colour base;
    Pattern pattern = Pattern::kPlain;
    float grain = 0.12f;    // per-pixel roughness
    Colour second{};        // mortar, plank gaps, fold shadow
    uint32_t seed = 1;
};

Material Plain(Colour c, float grain = 0.12f);
Material Patterned(Colour c, Pattern pattern, Colour second, uint32_t seed = 1);

// Where a world point lands on screen, in pixels from the origin's point.
struct ScreenPoint {
    float x, y;
};
ScreenPoint Project(Vec p, float zoom = 1.0f);

class Scene {
public:
    void Box(Vec low, Vec high, const Material& material);
    void Sphere(Vec centre, float radius, const Material& material);
    void Capsule(Vec a, Vec b, float radius, const Material& material);
    // An upright cylinder drawn as a capsule with flat caps cut off.
    void Cylinder(Vec base, float height, float radius, const Material& material);

    // Draws the scene into the canvas with the world origin at pixel
    // (origin_x, origin_y). Pixels the scene misses are left as they are.
    void Render(Canvas& canvas, float origin_x, float origin_y, float zoom = 1.0f) const;
    // The screen rectangle the scene covers (pixels from the origin's point).
    void Bounds(float zoom, int* left, int* top, int* right, int* bottom) const;
    bool Empty() const { return shapes_.empty(); }

private:
    enum class Kind { kBox, kSphere, kCapsule, kCylinder };
    struct Shape {
        Kind kind;
        Vec a, b;
        float radius;
        Material material;
    };
    bool Hit(const Shape& shape, Vec origin, Vec direction, float* t, Vec* normal) const;
    Colour Shade(const Shape& shape, Vec point, Vec normal) const;
    std::vector<Shape> shapes_;
};

}  // namespace art
