// "chars.tpk": the figures. Each item is an animation of one look: for each
// of the eight directions (codes as the path finder numbers them) a standing
// frame and four walking frames. Sequence 2 d stands facing direction d,
// sequence 2 d + 1 walks that way; sequence 0, which plays when the item
// loads, stands facing +x.
#include <functional>

#include "drawings.h"
#include "pieces.h"
#include "rig.h"

namespace art {

namespace {

enum Figure : int32_t {
    kFighter = 0,
    kVillager = 1,
    kWolf = 2,
    kArcher = 3,
    kMage = 4,
    kSkeleton = 5,
    kMerchant = 6,
    kGuard = 33,  // kept loaded for the whole run
};

constexpr int kWalkFrames = 4;
constexpr int32_t kStandDelay = 40;
constexpr int32_t kWalkDelay = 3;

using Pose = std::function<void(Scene& scene, int direction, bool walking, float phase)>;

void FigureAnimation(ArchiveDrawing& archive, int32_t index, const Pose& pose) {
    std::vector<Frame> frames;
    std::vector<Sequence> sequences;
    for (int d = 0; d < kDirections; ++d) {
        const int32_t first = static_cast<int32_t>(frames.size());
        for (int k = 0; k <= kWalkFrames; ++k) {
            Scene scene;
            pose(scene, d, k > 0, (k - 1) / static_cast<float>(kWalkFrames));
            frames.push_back(RenderAnchored(scene, 1.0f, 0.35f));
        }
        sequences.push_back({AnimSequenceType::Loop, {{first, kStandDelay}}});
        Sequence walk{AnimSequenceType::Loop, {}};
        for (int k = 1; k <= kWalkFrames; ++k) walk.steps.push_back({first + k, kWalkDelay});
        sequences.push_back(walk);
    }
    archive.Animation(index, frames, sequences);
}

Pose PersonPose(const Look& look) {
    return [look](Scene& scene, int d, bool walking, float phase) { AddPerson(scene, look, d, walking, phase); };
}

}  // namespace

// The three heroes differ in outline as well as in colour, so that the
// player tells them apart on the map and in the portraits: a helmeted
// fighter with sword, shield and red cape; an archer in sea green, hooded, with
// her bow and quiver; a mage in a long purple robe and pointed hat with a
// staff.
Look FighterLook() {
    Look look;
    look.skin = Rgb(232, 188, 150);
    look.hair = Rgb(112, 70, 36);
    look.tunic = Rgb(48, 92, 176);
    look.trousers = Rgb(92, 88, 96);
    look.boots = Rgb(86, 54, 30);
    look.belt = Rgb(60, 40, 22);
    look.held = Held::kSword;
    look.cape = true;
    look.cape_colour = Rgb(164, 36, 40);
    look.headwear = Headwear::kHelmet;
    look.headwear_colour = Rgb(176, 180, 192);
    look.shield = true;
    look.shield_colour = Rgb(180, 40, 40);
    look.breadth = 1.1f;
    return look;
}

Look ArcherLook() {
    Look look;
    look.skin = Rgb(236, 196, 160);
    look.hair = Rgb(200, 140, 60);
    look.long_hair = true;
    look.tunic = Rgb(36, 140, 112);
    look.trousers = Rgb(110, 86, 56);
    look.boots = Rgb(96, 62, 34);
    look.belt = Rgb(70, 46, 24);
    look.held = Held::kBow;
    look.quiver = true;
    look.headwear = Headwear::kHood;
    look.headwear_colour = Rgb(28, 104, 84);
    look.breadth = 0.9f;
    look.height = 0.96f;
    return look;
}

Look MageLook() {
    Look look;
    look.skin = Rgb(226, 190, 160);
    look.hair = Rgb(210, 210, 214);
    look.tunic = Rgb(104, 52, 150);
    look.trousers = Rgb(104, 52, 150);
    look.boots = Rgb(60, 40, 30);
    look.belt = Rgb(220, 180, 70);
    look.skirt = true;
    look.held = Held::kStaff;
    look.headwear = Headwear::kPointedHat;
    look.headwear_colour = Rgb(70, 36, 120);
    return look;
}

void DrawFigures(ArchiveDrawing& archive) {
    FigureAnimation(archive, kFighter, PersonPose(FighterLook()));
    FigureAnimation(archive, kArcher, PersonPose(ArcherLook()));
    FigureAnimation(archive, kMage, PersonPose(MageLook()));

    Look villager;
    villager.skin = Rgb(210, 160, 120);
    villager.hair = Rgb(60, 44, 30);
    villager.tunic = Rgb(112, 132, 60);
    villager.trousers = Rgb(118, 96, 64);
    villager.boots = Rgb(70, 48, 30);
    villager.belt = Rgb(150, 120, 70);
    villager.skirt = true;
    villager.headwear = Headwear::kHat;
    villager.headwear_colour = Rgb(214, 186, 110);
    villager.breadth = 1.08f;
    villager.height = 0.96f;
    FigureAnimation(archive, kVillager, PersonPose(villager));

    FigureAnimation(archive, kWolf, [](Scene& scene, int d, bool walking, float phase) {
        AddWolf(scene, Rgb(118, 116, 120), Rgb(190, 184, 176), d, walking, phase);
    });

    Look guard;
    guard.skin = Rgb(220, 176, 140);
    guard.hair = Rgb(40, 32, 28);
    guard.tunic = Rgb(150, 154, 164);
    guard.mail = true;
    guard.trousers = Rgb(70, 64, 60);
    guard.boots = Rgb(50, 40, 34);
    guard.belt = Rgb(120, 30, 30);
    guard.headwear = Headwear::kHelmet;
    guard.headwear_colour = Rgb(170, 174, 186);
    guard.held = Held::kSpear;
    guard.height = 1.04f;
    FigureAnimation(archive, kGuard, PersonPose(guard));

    // Well fed and well dressed: a cape over a fine tunic, and a hat.
    Look merchant = villager;
    merchant.tunic = Rgb(130, 40, 60);
    merchant.trousers = Rgb(60, 50, 70);
    merchant.belt = Rgb(220, 180, 70);
    merchant.skirt = true;
    merchant.cape = true;
    merchant.cape_colour = Rgb(40, 60, 120);
    merchant.headwear_colour = Rgb(60, 40, 30);
    merchant.breadth = 1.16f;
    FigureAnimation(archive, kMerchant, PersonPose(merchant));

    // Bones all over, the rags of a tunic and a rusted helm.
    Look skeleton;
    skeleton.skin = Rgb(222, 214, 188);
    skeleton.hair = Rgb(222, 214, 188);
    skeleton.tunic = Rgb(84, 76, 64);
    skeleton.trousers = Rgb(210, 202, 176);
    skeleton.boots = Rgb(200, 192, 166);
    skeleton.belt = Rgb(70, 52, 40);
    skeleton.headwear = Headwear::kHelmet;
    skeleton.headwear_colour = Rgb(140, 92, 60);
    skeleton.held = Held::kSword;
    skeleton.breadth = 0.82f;
    FigureAnimation(archive, kSkeleton, PersonPose(skeleton));
}

}  // namespace art
