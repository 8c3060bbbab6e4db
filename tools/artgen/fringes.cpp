// "fringes.tpk": what stands on a cell's edges and on the cell itself.
//
// Walls stand on a cell's two back edges: the x-edge wall on the edge
// towards x - 1 (up and left on screen), the y-edge wall on the edge towards
// y - 1 (up and right), and the corner post where they meet. Each wall kind
// is a group of seven items around a base b: the pieces b - 1 (x-edge wall),
// b (y-edge wall) and b + 2 (post), and the combinations b + 1, b + 3, b + 4
// and b + 5, which the game composes from the pieces ("GENW").
#include <cmath>
#include <string>

#include "drawings.h"
#include "pieces.h"

namespace art {

namespace {

// Item numbers. Item 0 is the empty fringe slot and is never drawn.
constexpr int32_t kStoneWallBase = 2;   // items 1-7
constexpr int32_t kTimberWallBase = 9;  // items 8-14
enum Fringe : int32_t {
    kDoorClosedX = 15,
    kDoorOpenX = 16,
    kDoorClosedY = 17,
    kDoorOpenY = 18,
    kArchX = 19,
    kArchY = 20,
    kCurtainX = 21,
    kCurtainY = 22,
    kWindowX = 23,
    kWindowY = 24,
    kRailingX = 25,
    kRailingY = 26,
    kTree = 27,
    kBush = 28,
    kRocks = 29,
    kWell = 30,
    kLeverOff = 31,
    kLeverOn = 32,
    kLampPost = 33,
    kLampPostDark = 34,
};

constexpr float kWallHeight = 36;
constexpr float kThickness = 4;
constexpr float kDoorTop = 26;

enum class Edge { kX, kY };

// A box against an edge: `along` runs the length of the edge (-12..12),
// `across` from the edge into the cell, z up.
void EdgeBox(Scene& scene, Edge edge, float along0, float along1, float across0, float across1, float z0, float z1,
             const Material& material) {
    const float a0 = -12 + across0, a1 = -12 + across1;
    if (edge == Edge::kX)
        scene.Box({a0, along0, z0}, {a1, along1, z1}, material);
    else
        scene.Box({along0, a0, z0}, {along1, a1, z1}, material);
}

Material Stone() { return Patterned(Rgb(156, 146, 128), Pattern::kBricks, Rgb(86, 80, 72), 3); }
Material Plaster() { return Plain(Rgb(218, 204, 172), 0.08f); }
Material Timber() { return Patterned(Rgb(104, 68, 40), Pattern::kPlanks, Rgb(66, 42, 24), 5); }
Material DoorWood() { return Patterned(Rgb(132, 86, 48), Pattern::kPlanks, Rgb(70, 44, 26), 7); }
Material Iron() { return Patterned(Rgb(70, 70, 78), Pattern::kMetal, Rgb(0, 0, 0)); }

void StoneWall(Scene& scene, Edge edge, float from = -12, float to = 12, float z0 = 0, float z1 = kWallHeight) {
    EdgeBox(scene, edge, from, to, 0, kThickness, z0, z1, Stone());
}

void TimberWall(Scene& scene, Edge edge) {
    EdgeBox(scene, edge, -12, 12, 0.5f, kThickness - 0.5f, 0, kWallHeight, Plaster());
    for (float at : {-12.0f, -0.75f, 10.5f}) EdgeBox(scene, edge, at, at + 1.5f, 0, kThickness, 0, kWallHeight, Timber());
    for (float z : {0.0f, 16.0f, kWallHeight - 2.0f}) EdgeBox(scene, edge, -12, 12, 0, kThickness, z, z + 2, Timber());
    // Braces as short steps.
    for (int i = 0; i < 8; ++i) {
        const float a = -10.5f + i * 1.2f;
        EdgeBox(scene, edge, a, a + 1.4f, 0, kThickness, 2 + i * 1.75f, 3.8f + i * 1.75f, Timber());
    }
}

void Post(Scene& scene, const Material& material, float height) {
    scene.Box({-13, -13, 0}, {-7, -7, height}, material);
    scene.Box({-13.8f, -13.8f, height}, {-6.2f, -6.2f, height + 2}, material);
}

// The seven items of a wall group; the combinations are placeholders that
// the game composes from the pieces.
void WallGroup(ArchiveDrawing& archive, int32_t base, void (*wall)(Scene&, Edge), const Material& post) {
    Scene x_wall, y_wall, corner;
    wall(x_wall, Edge::kX);
    wall(y_wall, Edge::kY);
    Post(corner, post, kWallHeight + 2);
    AnchoredImage(archive, base - 1, RenderAnchored(x_wall));
    AnchoredImage(archive, base, RenderAnchored(y_wall));
    AnchoredImage(archive, base + 2, RenderAnchored(corner));
    Canvas placeholder(1, 1);
    for (int32_t combination : {base + 1, base + 3, base + 4, base + 5})
        archive.Image(combination, placeholder, {{"GENW", std::to_string(base)}});
}

void StonePiece(Scene& scene, Edge edge) { StoneWall(scene, edge); }

// A doorway a player knows at a glance: a wide opening in the wall with a
// timber frame and lintel, a stone step before it, and a plank leaf with
// iron bands and a ring handle. The open leaf stands half open, swung out
// at 45 degrees on its hinge, so that its face, not its edge, is seen.
constexpr float kDoorHalfWidth = 6.5f;

void DoorFrame(Scene& scene, Edge edge) {
    const float w = kDoorHalfWidth;
    StoneWall(scene, edge, -12, -w - 1.5f);
    StoneWall(scene, edge, w + 1.5f, 12);
    StoneWall(scene, edge, -w - 1.5f, w + 1.5f, kDoorTop + 2, kWallHeight);
    for (float jamb : {-w - 1.5f, w})
        EdgeBox(scene, edge, jamb, jamb + 1.5f, -0.3f, kThickness + 0.3f, 0, kDoorTop + 2, Timber());
    EdgeBox(scene, edge, -w - 1.5f, w + 1.5f, -0.3f, kThickness + 0.3f, kDoorTop, kDoorTop + 2.5f, Timber());
    EdgeBox(scene, edge, -w - 1, w + 1, kThickness, kThickness + 3, 0, 1.2f, Stone());
}

// The leaf's bands and handle, on a leaf lying between along a0..a1 and
// across c0..c1 (one step of the swung leaf, or the whole closed one).
void LeafPiece(Scene& scene, Edge edge, float a0, float a1, float c0, float c1) {
    EdgeBox(scene, edge, a0, a1, c0, c1, 0.2f, kDoorTop, DoorWood());
    for (float z : {4.0f, kDoorTop - 6})
        EdgeBox(scene, edge, a0, a1, c0 - 0.15f, c1 + 0.15f, z, z + 1.6f, Iron());
}

void Door(Scene& scene, Edge edge, bool open) {
    DoorFrame(scene, edge);
    const float w = kDoorHalfWidth;
    if (!open) {
        LeafPiece(scene, edge, -w, w, 1, 3);
        EdgeBox(scene, edge, -w + 1.5f, -w + 3, 3, 3.9f, 11, 13.5f, Iron());
        return;
    }
    // Swung out from the hinge at along = w, in steps along the diagonal.
    constexpr int kSteps = 9;
    const float length = 2 * w, step = length / kSteps / 1.4142f;
    for (int i = 0; i < kSteps; ++i) {
        const float a1 = w - i * step, c0 = 2 + i * step;
        LeafPiece(scene, edge, a1 - step - 0.6f, a1, c0, c0 + step + 0.6f);
    }
    const float tip_a = w - kSteps * step, tip_c = 2 + kSteps * step;
    EdgeBox(scene, edge, tip_a - 0.4f, tip_a + 1.2f, tip_c - 1.6f, tip_c + 0.4f, 11, 13.5f, Iron());
}

void Arch(Scene& scene, Edge edge) {
    StoneWall(scene, edge, -12, -6);
    StoneWall(scene, edge, 6, 12);
    for (int i = 0; i < 12; ++i) {
        const float a = -6.0f + i, middle = a + 0.5f;
        const float spring = 20 + std::sqrt(std::max(0.0f, 36 - middle * middle)) * 1.1f;
        StoneWall(scene, edge, a, a + 1, spring, kWallHeight);
    }
}

void Curtain(Scene& scene, Edge edge) {
    const Material pole = Plain(Rgb(92, 60, 34));
    auto point = [edge](float along, float z) {
        return edge == Edge::kX ? Vec{-10.5f, along, z} : Vec{along, -10.5f, z};
    };
    scene.Capsule(point(-11, 0), point(-11, 32), 0.9f, pole);
    scene.Capsule(point(11, 0), point(11, 32), 0.9f, pole);
    scene.Capsule(point(-11, 32), point(11, 32), 0.7f, pole);
    EdgeBox(scene, edge, -10, 10, 1, 2.2f, 3, 31, Patterned(Rgb(168, 40, 44), Pattern::kCloth, Rgb(96, 18, 30)));
}

void Window(Scene& scene, Edge edge) {
    StoneWall(scene, edge, -12, -5);
    StoneWall(scene, edge, 5, 12);
    StoneWall(scene, edge, -5, 5, 0, 12);
    StoneWall(scene, edge, -5, 5, 26, kWallHeight);
    EdgeBox(scene, edge, -5, 5, 1.6f, 2.4f, 12, 26, Patterned(Rgb(150, 190, 210), Pattern::kGlass, Rgb(210, 235, 245)));
    EdgeBox(scene, edge, -0.6f, 0.6f, 1.2f, 2.8f, 12, 26, Timber());
    EdgeBox(scene, edge, -5, 5, 1.2f, 2.8f, 18.4f, 19.6f, Timber());
}

void Railing(Scene& scene, Edge edge) {
    const Material wood = Patterned(Rgb(128, 88, 52), Pattern::kPlanks, Rgb(80, 52, 30), 9);
    for (float at : {-11.5f, -0.75f, 10.0f}) EdgeBox(scene, edge, at, at + 1.5f, 1, 2.5f, 0, 15, wood);
    EdgeBox(scene, edge, -12, 12, 1, 2.5f, 12.5f, 14.5f, wood);
    EdgeBox(scene, edge, -12, 12, 1.3f, 2.2f, 6, 7.5f, wood);
}

void Tree(Scene& scene) {
    const Material bark = Patterned(Rgb(96, 66, 40), Pattern::kPlanks, Rgb(60, 40, 24), 11);
    const Material leaves = Patterned(Rgb(78, 132, 52), Pattern::kLeaves, Rgb(34, 72, 30), 13);
    scene.Capsule({0, 0, 0}, {0, 0, 26}, 2.6f, bark);
    scene.Capsule({0, 0, 18}, {-4, 3, 26}, 1.2f, bark);
    scene.Sphere({0, 0, 36}, 10, leaves);
    scene.Sphere({-5, 4, 42}, 7, leaves);
    scene.Sphere({5, -3, 30}, 7, leaves);
    scene.Sphere({4, 5, 33}, 6.5f, leaves);
    scene.Sphere({-5, -5, 32}, 6.5f, leaves);
    scene.Sphere({1, -1, 47}, 5.5f, leaves);
}

void Bush(Scene& scene) {
    const Material leaves = Patterned(Rgb(70, 120, 48), Pattern::kLeaves, Rgb(30, 64, 28), 17);
    scene.Sphere({0, 0, 5}, 6.5f, leaves);
    scene.Sphere({-5, 3, 4}, 5, leaves);
    scene.Sphere({4, -3, 4}, 5, leaves);
    scene.Sphere({2, 4, 3.5f}, 4, Patterned(Rgb(150, 60, 70), Pattern::kLeaves, Rgb(60, 90, 40), 19));
}

void Rocks(Scene& scene) {
    const Material rock = Plain(Rgb(134, 128, 120), 0.2f);
    scene.Sphere({0, 0, 2}, 6, rock);
    scene.Sphere({-6, 4, 1}, 4, Plain(Rgb(118, 112, 106), 0.2f));
    scene.Sphere({5, 5, 0.5f}, 3, rock);
}

void Well(Scene& scene) {
    scene.Cylinder({0, 0, 0}, 9, 9, Patterned(Rgb(150, 140, 124), Pattern::kBricks, Rgb(86, 80, 72), 23));
    scene.Cylinder({0, 0, 0}, 9.2f, 6.5f, Plain(Rgb(30, 50, 80), 0.05f));
    const Material wood = Timber();
    scene.Box({-9, -1, 0}, {-7, 1, 28}, wood);
    scene.Box({7, -1, 0}, {9, 1, 28}, wood);
    scene.Capsule({-8, 0, 22}, {8, 0, 22}, 0.9f, wood);
    scene.Box({-11, -8, 28}, {11, 0, 30}, Patterned(Rgb(150, 70, 50), Pattern::kPlanks, Rgb(90, 40, 30), 29));
    scene.Box({-11, 0, 28}, {11, 8, 30}, Patterned(Rgb(170, 84, 60), Pattern::kPlanks, Rgb(90, 40, 30), 31));
    scene.Cylinder({2, 0, 14}, 6, 2, Plain(Rgb(110, 80, 50)));
}

void Lever(Scene& scene, bool on) {
    scene.Box({-4, -3, 0}, {4, 3, 5}, Patterned(Rgb(120, 116, 110), Pattern::kBricks, Rgb(70, 66, 60), 37));
    const float lean = on ? 7.0f : -7.0f;
    scene.Capsule({0, 0, 4}, {lean, 0, 16}, 0.9f, Iron());
    scene.Sphere({lean, 0, 16}, 2, Plain(on ? Rgb(90, 200, 90) : Rgb(210, 60, 50)));
}

// A road lamp: an iron post on a stone foot with a lantern whose glass
// glows, so that the light on the road at night has its source.
// The lamp's glass burns yellow when it is lit and shows grey when it is not.
void LampPost(Scene& scene, bool lit) {
    scene.Cylinder({0, 0, 0}, 3, 3, Patterned(Rgb(130, 124, 116), Pattern::kBricks, Rgb(80, 76, 70), 41));
    scene.Capsule({0, 0, 3}, {0, 0, 38}, 1.0f, Iron());
    scene.Box({-3.2f, -3.2f, 38}, {3.2f, 3.2f, 39}, Iron());
    scene.Box({-2.6f, -2.6f, 39}, {2.6f, 2.6f, 45}, lit ? Plain(Rgb(255, 214, 120), 0) : Plain(Rgb(74, 78, 88), 0.1f));
    for (float x : {-2.8f, 2.8f})
        for (float y : {-2.8f, 2.8f}) scene.Capsule({x, y, 39}, {x, y, 45}, 0.4f, Iron());
    scene.Box({-3.4f, -3.4f, 45}, {3.4f, 3.4f, 46.5f}, Iron());
    scene.Sphere({0, 0, 47.5f}, 1.2f, Iron());
}

template <typename Build>
Frame Drawn(Build build) {
    Scene scene;
    build(scene);
    return RenderAnchored(scene);
}

}  // namespace

void DrawFringes(ArchiveDrawing& archive) {
    WallGroup(archive, kStoneWallBase, StonePiece, Stone());
    WallGroup(archive, kTimberWallBase, TimberWall, Timber());
    for (Edge edge : {Edge::kX, Edge::kY}) {
        const int32_t shift = edge == Edge::kX ? 0 : 1;
        AnchoredImage(archive, (edge == Edge::kX ? kDoorClosedX : kDoorClosedY),
                      Drawn([edge](Scene& s) { Door(s, edge, false); }));
        AnchoredImage(archive, (edge == Edge::kX ? kDoorOpenX : kDoorOpenY),
                      Drawn([edge](Scene& s) { Door(s, edge, true); }));
        AnchoredImage(archive, kArchX + shift, Drawn([edge](Scene& s) { Arch(s, edge); }));
        AnchoredImage(archive, kCurtainX + shift, Drawn([edge](Scene& s) { Curtain(s, edge); }));
        AnchoredImage(archive, kWindowX + shift, Drawn([edge](Scene& s) { Window(s, edge); }));
        AnchoredImage(archive, kRailingX + shift, Drawn([edge](Scene& s) { Railing(s, edge); }));
    }
    AnchoredImage(archive, kTree, Drawn(Tree));
    AnchoredImage(archive, kBush, Drawn(Bush));
    AnchoredImage(archive, kRocks, Drawn(Rocks));
    AnchoredImage(archive, kWell, Drawn(Well));
    AnchoredImage(archive, kLeverOff, Drawn([](Scene& s) { Lever(s, false); }));
    AnchoredImage(archive, kLeverOn, Drawn([](Scene& s) { Lever(s, true); }));
    AnchoredImage(archive, kLampPost, Drawn([](Scene& s) { LampPost(s, true); }));
    AnchoredImage(archive, kLampPostDark, Drawn([](Scene& s) { LampPost(s, false); }));
}

}  // namespace art
