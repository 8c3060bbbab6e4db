/*
 * Holds shapes as plain records and draws them by casting one parallel ray per pixel from far in
 * front, keeping the nearest hit and shading it. Project and the camera vectors encode the same
 * projection. Bounds projects each shape's padded corner box to size a canvas, and Render maps
 * pixel centres back to world rays. Shade layers a surface pattern, diffuse and sky light, a
 * highlight for metal and glass, and per-cell grain. Adding shapes is the only change; Render and
 * Bounds only read.
 */
#include "scene.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace art {

namespace {

// The camera: screen right, screen down and towards the viewer, as world
// directions. Screen pixels are sqrt(2) world units at zoom 1.
const Vec kRight = {0.70710678f, -0.70710678f, 0.0f};
// The three vectors are orthonormal. Dot with kRight or kDown, times kPixelsPerUnit·zoom, gives
// exactly what Project gives.
const Vec kDown = {0.35355339f, 0.35355339f, -0.8660254f};
const Vec kToViewer = {0.61237244f, 0.61237244f, 0.5f};
constexpr float kPixelsPerUnit = 1.41421356f;

// The light in world terms: from the upper left of the screen, in front.
Vec LightDirection() {
    // Normalised, so its Dot with a unit normal is a cosine.
    return Normalised(kRight * -0.45f + kDown * -0.6f + kToViewer * 0.65f);
}

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// The coordinate that runs along a face: Y on faces facing X, X otherwise.
float Along(Vec p, Vec n) { return std::fabs(n.x) > 0.5f ? p.y : p.x; }

}  // namespace

Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec operator*(Vec a, float k) { return {a.x * k, a.y * k, a.z * k}; }
float Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec Normalised(Vec v) {
    const float length = std::sqrt(Dot(v, v));
    // A zero vector comes back unchanged instead of being divided by zero.
    return length > 0 ? v * (1.0f / length) : v;
}

Material Plain(Colour c, float grain) {
    Material m;
    m.base = c;
    m.grain = grain;
    return m;
}

Material Patterned(Colour c, Pattern pattern, Colour second, uint32_t seed) {
    Material m;
    m.base = c;
    m.pattern = pattern;
    m.second = second;
    m.seed = seed;
    return m;
}

ScreenPoint Project(Vec p, float zoom) {
    // Example: cell corners (12, -12, 0) and (12, 12, 0) land at (24, 0) and (0, 12), so a cell is
    // a diamond 48 pixels wide and 24 tall. Each unit of height lifts a point about 1.22 pixels.
    return {(p.x - p.y) * zoom, ((p.x + p.y) / 2 - 1.2247449f * p.z) * zoom};
}

// Box expects low ≤ high on every axis, since Hit and Bounds read a and b as the lower and upper
// corners.
void Scene::Box(Vec low, Vec high, const Material& material) { shapes_.push_back({Kind::kBox, low, high, 0, material}); }
void Scene::Sphere(Vec centre, float radius, const Material& material) {
    shapes_.push_back({Kind::kSphere, centre, centre, radius, material});
}
void Scene::Capsule(Vec a, Vec b, float radius, const Material& material) {
    shapes_.push_back({Kind::kCapsule, a, b, radius, material});
}
void Scene::Cylinder(Vec base, float height, float radius, const Material& material) {
    shapes_.push_back({Kind::kCylinder, base, base + Vec{0, 0, height}, radius, material});
}

// Gives the entry distance t along direction. The sphere and cap formulas need a unit direction,
// which Render always passes.
bool Scene::Hit(const Shape& s, Vec o, Vec d, float* t, Vec* normal) const {
    switch (s.kind) {
        case Kind::kBox: {
            float near = -std::numeric_limits<float>::max(), far = std::numeric_limits<float>::max();
            int axis = 0;
            const float origin[3] = {o.x, o.y, o.z}, dir[3] = {d.x, d.y, d.z};
            const float low[3] = {s.a.x, s.a.y, s.a.z}, high[3] = {s.b.x, s.b.y, s.b.z};
            // Slab test: each axis gives the interval between its two planes, and the ray hits
            // where all three overlap. near is the latest entry, and axis is the face entered
            // through.
            for (int i = 0; i < 3; ++i) {
                // A ray parallel to a slab hits only if it already lies between that slab's
                // planes.
                if (std::fabs(dir[i]) < 1e-6f) {
                    if (origin[i] < low[i] || origin[i] > high[i]) return false;
                    continue;
                }
                float t0 = (low[i] - origin[i]) / dir[i], t1 = (high[i] - origin[i]) / dir[i];
                if (t0 > t1) std::swap(t0, t1);
                if (t0 > near) {
                    near = t0;
                    axis = i;
                }
                far = std::min(far, t1);
            }
            // Misses when the intervals don't overlap or the whole box is behind the origin.
            if (near > far || far < 0) return false;
            *t = near;
            // The normal points against the ray on the entry axis.
            Vec n{};
            (axis == 0 ? n.x : axis == 1 ? n.y : n.z) = dir[axis] < 0 ? 1.0f : -1.0f;
            *normal = n;
            return true;
        }
        case Kind::kSphere: {
            const Vec oc = o - s.a;
            // With a unit d the quadratic is t² + 2bt + c = 0. h < 0 means a miss, and the smaller
            // root is the near side.
            const float b = Dot(oc, d), c = Dot(oc, oc) - s.radius * s.radius, h = b * b - c;
            if (h < 0) return false;
            *t = -b - std::sqrt(h);
            *normal = Normalised(o + d * *t - s.a);
            return true;
        }
        case Kind::kCapsule:
        case Kind::kCylinder: {
            const Vec ba = s.b - s.a, oa = o - s.a;
            const float baba = Dot(ba, ba), bard = Dot(ba, d), baoa = Dot(ba, oa), rdoa = Dot(d, oa),
                        oaoa = Dot(oa, oa);
            const float a = baba - bard * bard, b = baba * rdoa - baoa * bard,
                        c = baba * oaoa - baoa * baoa - s.radius * s.radius * baba;
            float h = b * b - a * c;
            // a is near zero when the ray runs along the axis; such rays are not counted as hits.
            if (h >= 0 && a > 1e-6f) {
                // y is the hit's position along the axis times baba. Between 0 and baba the hit
                // lies on the side wall.
                const float tt = (-b - std::sqrt(h)) / a, y = baoa + tt * bard;
                if (y > 0 && y < baba) {
                    *t = tt;
                    const Vec p = o + d * tt, axis_point = s.a + ba * (y / baba);
                    *normal = Normalised(p - axis_point);
                    return true;
                }
                // Past the ends, a cylinder is tested only against its top disc at s.b. Rays run
                // downward (d.z is -0.5), so the bottom faces away.
                if (s.kind == Kind::kCylinder) {
                    // The flat top, seen from above.
                    const float tc = (s.b.z - o.z) / d.z;
                    const Vec p = o + d * tc;
                    const Vec r = p - s.b;
                    if (Dot(r, r) <= s.radius * s.radius) {
                        *t = tc;
                        *normal = {0, 0, 1};
                        return true;
                    }
                    return false;
                }
                // A capsule instead tests the end sphere on the side the hit fell past: a's for y
                // ≤ 0, b's otherwise.
                const Vec oc = y <= 0 ? oa : o - s.b;
                const float b2 = Dot(d, oc), c2 = Dot(oc, oc) - s.radius * s.radius;
                h = b2 * b2 - c2;
                if (h > 0) {
                    *t = -b2 - std::sqrt(h);
                    *normal = Normalised(o + d * *t - (y <= 0 ? s.a : s.b));
                    return true;
                }
            }
            return false;
        }
    }
    return false;
}

Colour Scene::Shade(const Shape& shape, Vec p, Vec n) const {
    const Material& m = shape.material;
    Colour c = m.base;
    const float along = Along(p, n);
    switch (m.pattern) {
        case Pattern::kPlain:
        case Pattern::kMetal: break;
        case Pattern::kBricks: {
            // Upward faces, such as wall tops, get no bricks.
            if (n.z > 0.5f) break;
            // Courses are 5 units tall and bricks 9 long, with odd courses shifted half a brick
            // and the first 0.9 of each being mortar. Example: p.z = 7 and along = 3 give course
            // 1, shifted 7.5, block 0, in_x 7.5 and in_z 2, a brick face.
            const int course = static_cast<int>(std::floor(p.z / 5.0f));
            const float shifted = along + (course % 2 ? 4.5f : 0.0f);
            const int block = static_cast<int>(std::floor(shifted / 9.0f));
            const float in_x = shifted - block * 9.0f, in_z = p.z - course * 5.0f;
            if (in_x < 0.9f || in_z < 0.9f) {
                c = m.second;
            } else {
                // The hash of block and course gives each brick one even shade.
                c = Scale(c, 0.85f + 0.3f * Hash(block, course, m.seed));
            }
            break;
        }
        case Pattern::kPlanks: {
            // Upward faces lay their planks across x; other faces lay them along the face.
            const float across = n.z > 0.5f ? p.x : along;
            const int plank = static_cast<int>(std::floor(across / 4.0f));
            const float in_plank = across - plank * 4.0f;
            if (in_plank < 0.7f) {
                c = m.second;
            } else {
                const float grain = Noise(across * 0.5f, p.z * 0.15f + plank * 7.0f, 64, m.seed);
                c = Scale(c, 0.82f + 0.3f * Hash(plank, 0, m.seed) + 0.15f * grain);
            }
            break;
        }
        // 0.5 + 0.5·sin stays within 0..1, giving soft stripes along the face.
        case Pattern::kCloth: c = Mix(c, m.second, 0.5f + 0.5f * std::sin(along * 1.3f)); break;
        case Pattern::kLeaves: {
            const float clump = Noise(p.x * 0.6f + p.z * 0.3f, p.y * 0.6f - p.z * 0.4f, 256, m.seed);
            c = Mix(m.second, c, Clamp01(clump * 1.6f - 0.2f));
            break;
        }
        case Pattern::kGlass: c = Mix(c, m.second, Clamp01(0.5f + 0.5f * std::sin((along + p.z) * 0.7f))); break;
    }
    const Vec light = LightDirection();
    const float diffuse = std::max(0.0f, Dot(n, light));
    const float sky = 0.5f + 0.5f * n.z;
    // An ambient 0.38 plus Lambert and sky terms. An upward face gets about 0.38 + 0.62·0.85 +
    // 0.12 ≈ 1.03.
    float brightness = 0.38f + 0.62f * diffuse + 0.12f * sky;
    if (m.pattern == Pattern::kMetal || m.pattern == Pattern::kGlass) {
        // A half-vector highlight, narrowed by the exponent 24.
        const Vec half = Normalised(light + kToViewer);
        brightness += 0.9f * std::pow(std::max(0.0f, Dot(n, half)), 24.0f);
    }
    c = Scale(c, brightness);
    if (m.grain > 0) {
        // Hashes half-unit cells of the point. The factor 977 keeps x and z apart, so cells with
        // swapped coordinates differ.
        const float g = Hash(static_cast<int>(std::floor(p.x * 2)) + static_cast<int>(std::floor(p.z * 2)) * 977,
                             static_cast<int>(std::floor(p.y * 2)), m.seed);
        c = Scale(c, 1.0f + m.grain * (g - 0.5f));
    }
    return c;
}

void Scene::Render(Canvas& canvas, float origin_x, float origin_y, float zoom) const {
    const float scale = kPixelsPerUnit * zoom;
    // Rays start 500 units towards the viewer from the screen plane through the origin, so shapes
    // further in front than that are not drawn.
    const float far_away = 500.0f;
    for (int y = 0; y < canvas.Height(); ++y)
        for (int x = 0; x < canvas.Width(); ++x) {
            // This inverts Project at the pixel centre: a and b are world distances along kRight
            // and kDown.
            const float a = (x + 0.5f - origin_x) / scale, b = (y + 0.5f - origin_y) / scale;
            const Vec origin = kRight * a + kDown * b + kToViewer * far_away;
            const Vec direction = kToViewer * -1.0f;
            float best = std::numeric_limits<float>::max();
            const Shape* nearest = nullptr;
            Vec best_normal{};
            for (const Shape& shape : shapes_) {
                float t;
                Vec normal;
                // The strict < keeps the earlier shape at equal depth.
                if (Hit(shape, origin, direction, &t, &normal) && t < best) {
                    best = t;
                    nearest = &shape;
                    best_normal = normal;
                }
            }
            // Every pixel tests every shape, so the time grows with canvas area times shape count.
            if (nearest) canvas.Set(x, y, Shade(*nearest, origin + direction * best, best_normal));
        }
}

void Scene::Bounds(float zoom, int* left, int* top, int* right, int* bottom) const {
    // With no shapes these start values remain, and left comes out above right. After the loop the
    // rectangle is rounded outward with a one-pixel margin.
    float l = 1e9f, t = 1e9f, r = -1e9f, b = -1e9f;
    for (const Shape& s : shapes_) {
        // Round shapes are enclosed by their endpoints' axis box widened by the radius; boxes use
        // their own corners.
        const float pad = s.radius;
        for (int corner = 0; corner < 8; ++corner) {
            const Vec low = s.kind == Kind::kBox ? s.a : Vec{std::min(s.a.x, s.b.x) - pad, std::min(s.a.y, s.b.y) - pad,
                                                             std::min(s.a.z, s.b.z) - pad};
            const Vec high = s.kind == Kind::kBox ? s.b : Vec{std::max(s.a.x, s.b.x) + pad, std::max(s.a.y, s.b.y) + pad,
                                                              std::max(s.a.z, s.b.z) + pad};
            // Bits 0, 1 and 2 of corner choose high or low x, y and z.
            const Vec p{corner & 1 ? high.x : low.x, corner & 2 ? high.y : low.y, corner & 4 ? high.z : low.z};
            const ScreenPoint q = Project(p, zoom);
            l = std::min(l, q.x);
            r = std::max(r, q.x);
            t = std::min(t, q.y);
            b = std::max(b, q.y);
        }
    }
    *left = static_cast<int>(std::floor(l)) - 1;
    *top = static_cast<int>(std::floor(t)) - 1;
    *right = static_cast<int>(std::ceil(r)) + 1;
    *bottom = static_cast<int>(std::ceil(b)) + 1;
}

}  // namespace art
