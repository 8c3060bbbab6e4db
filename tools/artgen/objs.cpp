// "objs.tpk": item icons (32 x 32, for the item cells and the hand, each
// centred on its point) and the sprites of items lying on the ground,
// anchored at the cell's anchor.
// Item 0 is the small bag that stands for anything without a picture.
#include <algorithm>
#include <cmath>
#include <functional>

#include "drawings.h"
#include "pieces.h"

namespace art {

namespace {

// Each item's icon number comes just before its ground number. The open chest, 15, has a ground
// sprite only, which makes the icons after it even.
enum Item : int32_t {
    kBag = 0,
    kSwordIcon = 1,
    kSwordGround = 2,
    kBowIcon = 3,
    kBowGround = 4,
    kArrowsIcon = 5,
    kArrowsGround = 6,
    kTorchIcon = 7,
    kTorchGround = 8,
    kPotionIcon = 9,
    kPotionGround = 10,
    kCoinsIcon = 11,
    kCoinsGround = 12,
    kChestIcon = 13,
    kChestGround = 14,
    kChestOpenGround = 15,
    kRingIcon = 16,
    kRingGround = 17,
    kDaggerIcon = 18,
    kDaggerGround = 19,
    kStaffIcon = 20,
    kStaffGround = 21,
    kShieldIcon = 22,
    kShieldGround = 23,
    kArmourIcon = 24,
    kArmourGround = 25,
    kHelmIcon = 26,
    kHelmGround = 27,
    kLetterIcon = 28,
    kLetterGround = 29,
    kPeltIcon = 30,
    kPeltGround = 31,
    kSilverIcon = 32,
    kSilverGround = 33,
    kGoldIcon = 34,
    kGoldGround = 35,
    kMaceIcon = 36,
    kMaceGround = 37,
    kBoltsIcon = 38,
    kBoltsGround = 39,
    kLocketIcon = 40,
    kLocketGround = 41,
};

constexpr int kIconSize = 32;

using Build = std::function<void(Scene& scene)>;

// Each call builds a fresh material; Coins copies its metal into the lambda it returns.
Material Steel() { return Patterned(Rgb(200, 204, 214), Pattern::kMetal, Rgb(0, 0, 0)); }
Material Gold() { return Patterned(Rgb(226, 180, 60), Pattern::kMetal, Rgb(0, 0, 0)); }
Material Silver() { return Patterned(Rgb(214, 218, 226), Pattern::kMetal, Rgb(0, 0, 0)); }
Material Copper() { return Patterned(Rgb(196, 110, 60), Pattern::kMetal, Rgb(0, 0, 0)); }
Material Leather() { return Plain(Rgb(132, 84, 44), 0.15f); }
Material Wood() { return Patterned(Rgb(140, 92, 50), Pattern::kPlanks, Rgb(84, 54, 30), 41); }

// Long things lie along `along` (a unit vector on the ground): across the
// screen on the ground, corner to corner in their icons.
struct Lying {
    Vec along;
    // u runs along the length, v across it on the ground (along turned a quarter turn), and z up.
    // With kInIcon, At(12, 0, 1) is (0, -12, 1), and v points along +x.
    Vec At(float u, float v, float z) const { return along * u + Vec{-along.y, along.x, 0} * v + Vec{0, 0, z}; }
};
// Normalised, so that a distance in u or v keeps its length whatever the direction.
const Lying kOnGround{Normalised(Vec{1, -1, 0})};
const Lying kInIcon{Vec{0, -1, 0}};

void Sword(Scene& s, const Lying& l) {
    // Blade from u = -12 to 12; the guard spans v = ±2.5 at the blade's base, the grip runs back
    // to -16 and the pommel sits at -17.
    s.Capsule(l.At(-12, 0, 1), l.At(12, 0, 1), 0.9f, Steel());
    s.Capsule(l.At(-12, -2.5f, 1), l.At(-12, 2.5f, 1), 0.8f, Gold());
    s.Capsule(l.At(-12, 0, 1), l.At(-16, 0, 1), 0.8f, Plain(Rgb(90, 50, 30)));
    s.Sphere(l.At(-17, 0, 1), 1.1f, Gold());
}

// Short, with a plain cross guard: not to be taken for the sword.
void Dagger(Scene& s, const Lying& l) {
    s.Capsule(l.At(-3, 0, 1), l.At(8, 0, 1), 0.8f, Steel());
    s.Capsule(l.At(-3, -2, 1), l.At(-3, 2, 1), 0.7f, Steel());
    s.Capsule(l.At(-3, 0, 1), l.At(-8, 0, 1), 0.9f, Leather());
}

// A wooden haft and an iron head ringed with flanges.
void Mace(Scene& s, const Lying& l) {
    s.Capsule(l.At(-14, 0, 1), l.At(8, 0, 1), 0.9f, Wood());
    s.Sphere(l.At(11, 0, 2), 3.2f, Steel());
    for (const float side : {-1.0f, 1.0f}) {
        // Four flanges stand out from the head, two across the haft and two along it, each from
        // 3.2 (the head's radius) to 4.6.
        s.Capsule(l.At(11, side * 3.2f, 2), l.At(11, side * 4.6f, 2), 0.6f, Steel());
        s.Capsule(l.At(11 + side * 3.2f, 0, 2), l.At(11 + side * 4.6f, 0, 2), 0.6f, Steel());
    }
}

void Staff(Scene& s, const Lying& l) {
    s.Capsule(l.At(-16, 0, 1), l.At(14, 0, 1), 1.0f, Plain(Rgb(120, 80, 44), 0.15f));
    s.Sphere(l.At(15.5f, 0, 1.5f), 2.0f, Plain(Rgb(120, 200, 255), 0.05f));
}

void Bow(Scene& s, const Lying& l) {
    const Material wood = Plain(Rgb(150, 100, 50), 0.15f);
    Vec last{};
    // Eleven points with t from -1 to 1 in steps of 0.2 trace a parabola that bulges to v = 5.5 at
    // t = 0 and meets v = 0 at the tips, u = ±15. Each point after the first joins the previous
    // one, and the string runs straight between the tips.
    for (int i = 0; i <= 10; ++i) {
        const float t = -1 + i / 5.0f;
        const Vec p = l.At(t * 15, (1 - t * t) * 5.5f, 1);
        if (i) s.Capsule(last, p, 0.9f, wood);
        last = p;
    }
    s.Capsule(l.At(-15, 0, 1), l.At(15, 0, 1), 0.25f, Plain(Rgb(230, 225, 210), 0));
}

void Arrow(Scene& s, Vec from, Vec to) {
    s.Capsule(from, to, 0.45f, Plain(Rgb(170, 130, 80)));
    const Vec dir = Normalised(to - from);
    // The head extends 2.2 past `to` along the shaft, and the red fletching covers the first 3
    // units from `from`.
    s.Capsule(to, to + dir * 2.2f, 0.8f, Steel());
    s.Capsule(from, from + dir * 3, 1.0f, Plain(Rgb(200, 50, 50), 0.05f));
}

void Arrows(Scene& s, const Lying& l) {
    // Three arrows side by side, staggered lengthwise by a unit or two.
    Arrow(s, l.At(-12, -1.5f, 1), l.At(11, -1.5f, 1));
    Arrow(s, l.At(-11, 0.5f, 1), l.At(12, 0.5f, 1));
    Arrow(s, l.At(-13, 2.5f, 1), l.At(10, 2.5f, 1));
}

// Short and thick, with dark vanes: not to be taken for the arrows.
void Bolt(Scene& s, Vec from, Vec to) {
    s.Capsule(from, to, 0.7f, Plain(Rgb(120, 96, 70)));
    const Vec dir = Normalised(to - from);
    s.Capsule(to, to + dir * 2.0f, 1.0f, Steel());
    s.Capsule(from, from + dir * 2.5f, 1.2f, Plain(Rgb(40, 40, 44), 0.05f));
}

void Bolts(Scene& s, const Lying& l) {
    // Each bolt is 14 long, against the arrows' 23.
    Bolt(s, l.At(-7, -2, 1), l.At(7, -2, 1));
    Bolt(s, l.At(-6, 0.5f, 1), l.At(8, 0.5f, 1));
    Bolt(s, l.At(-8, 3, 1), l.At(6, 3, 1));
}

void Torch(Scene& s, const Lying& l, int flicker) {
    s.Capsule(l.At(-10, 0, 1), l.At(8, 0, 2), 1.0f, Plain(Rgb(110, 74, 40)));
    s.Sphere(l.At(9, 0, 2.5f), 2.0f, Plain(Rgb(70, 50, 40)));
    // flicker -1, 0 or 1 leans the lowest and highest flames 0.6 to one side and the middle flame
    // the other way, so the frames differ only in their flames.
    const float lean = flicker * 0.6f;
    s.Sphere(l.At(9.5f, lean, 5), 2.2f, Plain(Rgb(255, 150, 40), 0));
    s.Sphere(l.At(9.8f, -lean, 8), 1.5f, Plain(Rgb(255, 220, 90), 0));
    s.Sphere(l.At(10, lean, 10), 0.8f, Plain(Rgb(255, 245, 190), 0));
}

void Potion(Scene& s) {
    // The bottle's sphere is centred at a height equal to its radius, 4.5, so it rests on z = 0.
    s.Sphere({0, 0, 4.5f}, 4.5f, Patterned(Rgb(200, 30, 50), Pattern::kGlass, Rgb(250, 110, 130)));
    s.Cylinder({0, 0, 7.5f}, 4, 1.6f, Patterned(Rgb(200, 220, 230), Pattern::kGlass, Rgb(240, 250, 255)));
    s.Cylinder({0, 0, 11}, 2, 1.4f, Plain(Rgb(150, 110, 70)));
}

// A stack and three strays, in the coin's metal.
Build Coins(Material metal) {
    return [metal](Scene& s) {
        // Four coins stacked 1.2 apart, plus three lying loose around the stack.
        for (int i = 0; i < 4; ++i) s.Cylinder({0, 0, i * 1.2f}, 1.1f, 3.6f, metal);
        s.Cylinder({5, 3, 0}, 1.1f, 3.6f, metal);
        s.Cylinder({-4, 5, 0}, 1.1f, 3.6f, metal);
        s.Cylinder({2, -5, 0}, 1.1f, 3.6f, metal);
    };
}

// A round wooden shield lying face up, an iron rim and boss.
void Shield(Scene& s) {
    s.Cylinder({0, 0, 0}, 1.2f, 9, Plain(Rgb(170, 40, 40), 0.1f));
    s.Cylinder({0, 0, 1.1f}, 0.4f, 6.5f, Patterned(Rgb(150, 104, 60), Pattern::kPlanks, Rgb(90, 60, 34), 7));
    s.Sphere({0, 0, 1.4f}, 2.2f, Steel());
}

// A leather jerkin laid out: the body, two short sleeves and a collar.
void Armour(Scene& s) {
    const Material leather = Patterned(Rgb(140, 90, 48), Pattern::kCloth, Rgb(100, 62, 30), 3);
    s.Box({-7, -6, 0}, {7, 6, 3}, leather);
    s.Capsule({-5, -7, 1.5f}, {-2, -11, 1.5f}, 2.2f, leather);
    s.Capsule({-5, 7, 1.5f}, {-2, 11, 1.5f}, 2.2f, leather);
    s.Capsule({-7, -2.5f, 3.2f}, {-7, 2.5f, 3.2f}, 1.0f, Plain(Rgb(80, 50, 26)));
    for (float x : {-3.0f, 1.0f, 5.0f}) s.Sphere({x, 0, 3.2f}, 0.7f, Steel());
}

// An iron cap with a nose guard.
void Helm(Scene& s) {
    s.Cylinder({0, 0, 0}, 3.5f, 5.6f, Steel());
    s.Sphere({0, 0, 3.5f}, 5.5f, Steel());
    s.Capsule({5.9f, 0, 4}, {6.3f, 0, -0.5f}, 0.9f, Steel());
}

// A folded sheet with a red seal.
void Letter(Scene& s) {
    s.Box({-5, -7, 0}, {5, 7, 0.8f}, Plain(Rgb(236, 226, 196), 0.05f));
    s.Box({-0.2f, -7, 0.8f}, {0.2f, 7, 0.9f}, Plain(Rgb(200, 188, 160), 0.05f));
    s.Cylinder({0, 0, 0.8f}, 0.6f, 2.0f, Plain(Rgb(190, 24, 30), 0.05f));
}

// A silver locket on its chain, a blue stone set in its lid.
void Locket(Scene& s) {
    constexpr int kLinks = 10;
    constexpr float kChain = 6.0f;
    Vec last{kChain, 2.0f, 0.6f};
    for (int i = 1; i <= kLinks; ++i) {
        // Ten links along an arc of radius 6 about (0, 2), from angle 0 to 5.6 radians, short of a
        // full circle; the locket sits at (0, -4).
        const float a = 0.6f + 5.0f * static_cast<float>(i) / kLinks;
        const Vec p{kChain * std::cos(a), 2.0f + kChain * std::sin(a), 0.6f};
        s.Capsule(last, p, 0.4f, Silver());
        last = p;
    }
    s.Cylinder({0, -4, 0}, 1.2f, 4.0f, Silver());
    s.Sphere({0, -4, 1.6f}, 1.3f, Patterned(Rgb(40, 80, 220), Pattern::kGlass, Rgb(140, 180, 255)));
}

// A grey pelt lying flat, legs spread, a bushy tail.
void Pelt(Scene& s) {
    const Material fur = Plain(Rgb(124, 122, 126), 0.3f);
    s.Capsule({-6, 0, 1}, {6, 0, 1}, 4.5f, fur);
    for (int side : {-1, 1}) {
        s.Capsule({4, side * 3.0f, 0.8f}, {7, side * 8.0f, 0.8f}, 1.4f, fur);
        s.Capsule({-4, side * 3.0f, 0.8f}, {-7, side * 8.0f, 0.8f}, 1.4f, fur);
    }
    s.Capsule({-9, 0, 1}, {-14, 2, 1}, 1.8f, Plain(Rgb(170, 166, 160), 0.3f));
    s.Sphere({9, 0, 1.5f}, 2.6f, fur);
}

void Chest(Scene& s, bool open) {
    const Material band = Patterned(Rgb(90, 90, 100), Pattern::kMetal, Rgb(0, 0, 0));
    s.Box({-7, -10, 0}, {7, 10, 9}, Wood());
    for (float y : {-8.0f, 6.5f}) s.Box({-7.3f, y, 0}, {7.3f, y + 1.5f, 9.3f}, band);
    if (open) {
        // Open: a dark inside just below the rim, five gold spheres heaped diagonally in it, and
        // the lid standing upright along the back edge (x = -8 to -6) from z = 9 to 20.
        s.Box({-6, -9, 8.5f}, {6, 9, 9}, Plain(Rgb(40, 26, 16)));
        for (int i = 0; i < 5; ++i) s.Sphere({-3.0f + i * 1.5f, -4.0f + i * 2.0f, 9}, 1.8f, Gold());
        s.Box({-8, -10, 9}, {-6, 10, 20}, Wood());
        return;
    }
    // Closed: the lid on top from z = 9 to 12, and a gold clasp on the front face at x = 7.
    s.Box({-7, -10, 9}, {7, 10, 12}, Wood());
    s.Box({6.8f, -1.2f, 6}, {7.6f, 1.2f, 9.5f}, Gold());
}

// A heavy iron band lying flat, with a red stone set in it.
void Ring(Scene& s) {
    constexpr int kPieces = 12;
    constexpr float kRadius = 4.5f;
    Vec last{kRadius, 0, 1};
    for (int i = 1; i <= kPieces; ++i) {
        // Twelve pieces round a full turn; the last point, at 2π, meets the start (4.5, 0), where
        // the stone sits.
        const float a = 6.2831853f * static_cast<float>(i) / kPieces;
        const Vec p{kRadius * std::cos(a), kRadius * std::sin(a), 1};
        s.Capsule(last, p, 1.0f, Steel());
        last = p;
    }
    s.Sphere({kRadius, 0, 2}, 1.6f, Patterned(Rgb(200, 20, 40), Pattern::kGlass, Rgb(255, 120, 140)));
}

void Bag(Scene& s) {
    const Material cloth = Plain(Rgb(160, 130, 90), 0.15f);
    s.Sphere({0, 0, 4.5f}, 5, cloth);
    s.Capsule({0, 0, 8}, {0, 0, 11}, 1.6f, cloth);
    s.Capsule({-1.8f, 1.8f, 9}, {1.8f, -1.8f, 9}, 0.7f, Plain(Rgb(120, 40, 30)));
}

// An icon: the scene enlarged to fill the cell, centred, with an outline.
Canvas Icon(const Build& build) {
    Scene scene;
    build(scene);
    int left, top, right, bottom;
    // At zoom 1 the bounds give the scene's extent in pixels. The zoom that makes its larger side
    // 28 leaves a 2-pixel margin in the 32-pixel cell for the outline: a scene 14 wide and 7 tall
    // gets min(2, 4) = 2.
    scene.Bounds(1.0f, &left, &top, &right, &bottom);
    const float zoom = std::min(28.0f / (right - left), 28.0f / (bottom - top));
    // The bounds are measured again at the chosen zoom, since they are whole pixels. The render
    // origin then centres them: with left = -14 and right = 14, the x origin is (32 - 28) / 2 + 14
    // = 16.
    scene.Bounds(zoom, &left, &top, &right, &bottom);
    Canvas icon(kIconSize, kIconSize);
    scene.Render(icon, (kIconSize - (right - left)) / 2.0f - left, (kIconSize - (bottom - top)) / 2.0f - top, zoom);
    icon.Outline(0.4f);
    return icon;
}

// The item cells draw an icon with its point on their centre.
void CentredIcon(ArchiveDrawing& archive, int32_t index, const Build& build) {
    AnchoredImage(archive, index, {Icon(build), -kIconSize / 2, -kIconSize / 2});
}

Frame OnGround(const Build& build) {
    Scene scene;
    build(scene);
    return RenderAnchored(scene, 1.0f, 0.35f);
}

}  // namespace

void DrawObjects(ArchiveDrawing& archive) {
    CentredIcon(archive, kBag, Bag);
    using Long = void (*)(Scene&, const Lying&);
    const struct {
        int32_t icon, ground;
        Long draw;
    } long_items[] = {{kSwordIcon, kSwordGround, Sword},    {kBowIcon, kBowGround, Bow},
                      {kArrowsIcon, kArrowsGround, Arrows}, {kDaggerIcon, kDaggerGround, Dagger},
                      {kStaffIcon, kStaffGround, Staff},    {kMaceIcon, kMaceGround, Mace},
                      {kBoltsIcon, kBoltsGround, Bolts}};
    for (const auto& item : long_items) {
        // Each long item is built twice, corner to corner for its icon and on the ground diagonal
        // for its sprite. The lambdas capture `item` by reference, which holds because Icon and
        // OnGround call them before the loop moves on.
        CentredIcon(archive, item.icon, [&](Scene& s) { item.draw(s, kInIcon); });
        AnchoredImage(archive, item.ground, OnGround([&](Scene& s) { item.draw(s, kOnGround); }));
    }
    const struct {
        int32_t icon, ground;
        Build build;
    } items[] = {
        {kPotionIcon, kPotionGround, Potion},
        {kCoinsIcon, kCoinsGround, Coins(Copper())},
        {kSilverIcon, kSilverGround, Coins(Silver())},
        {kGoldIcon, kGoldGround, Coins(Gold())},
        {kChestIcon, kChestGround, [](Scene& s) { Chest(s, false); }},
        {kRingIcon, kRingGround, Ring},
        {kShieldIcon, kShieldGround, Shield},
        {kArmourIcon, kArmourGround, Armour},
        {kHelmIcon, kHelmGround, Helm},
        {kLetterIcon, kLetterGround, Letter},
        {kPeltIcon, kPeltGround, Pelt},
        {kLocketIcon, kLocketGround, Locket},
    };
    // These items have no lying direction, so one build serves both the icon and the ground
    // sprite.
    for (const auto& item : items) {
        CentredIcon(archive, item.icon, item.build);
        AnchoredImage(archive, item.ground, OnGround(item.build));
    }
    // The open chest has only a ground sprite; the chest's icon is the closed one.
    AnchoredImage(archive, kChestOpenGround, OnGround([](Scene& s) { Chest(s, true); }));

    CentredIcon(archive, kTorchIcon, [](Scene& s) { Torch(s, kInIcon, 0); });
    // The torch on the ground burns: three flickering flames, drawn at one
    // common offset so the stick does not jump.
    std::vector<Frame> flames;
    for (int flicker : {-1, 0, 1}) flames.push_back(OnGround([flicker](Scene& s) { Torch(s, kOnGround, flicker); }));
    // OnGround returns each flame frame with its own hot spot; left and top take the smallest of
    // them and 0, the offset all three frames will share.
    int left = 0, top = 0;
    for (const Frame& f : flames) {
        left = std::min(left, f.hot_x);
        top = std::min(top, f.hot_y);
    }
    for (Frame& f : flames) {
        // Each picture is shifted right and down by how far its hot spot lies past the common one,
        // into a canvas grown by that shift plus 2: a frame with hot_x = -12 when left = -14 moves
        // 2 pixels right. Only covered pixels are copied, with their coverage.
        Canvas padded(f.picture.Width() + (f.hot_x - left) + 2, f.picture.Height() + (f.hot_y - top) + 2);
        for (int y = 0; y < f.picture.Height(); ++y)
            for (int x = 0; x < f.picture.Width(); ++x)
                if (f.picture.Coverage(x, y) > 0)
                    padded.Set(x + f.hot_x - left, y + f.hot_y - top, f.picture.At(x, y), f.picture.Coverage(x, y));
        f = {padded, left, top};
    }
    // RandomStep over the three frames, each held for a delay of 3.
    archive.Animation(kTorchGround, flames, {{AnimSequenceType::RandomStep, {{0, 3}, {1, 3}, {2, 3}}}});
}

}  // namespace art
