// Missiles: an arrow from a bow, a thrown dagger, a spell's bolt in flight.
// A missile is made from a record of the missile database, flies in a
// straight line in sixteenths of a pixel over the map's picture, may carry a
// light, and calls its script when it hits a character or a barrier or runs
// out of range. A rotating missile's picture is turned to its flight.
//
// The attack that fires one has already dealt its blow: the missile is the
// flight that shows it, and what its hooks add.
#pragma once

#include <allegro.h>

#include <cstdint>
#include <memory>

#include "game/misslrec.h"
#include "map/lightsrc.h"
#include "world/position.h"
#include "world/scripted.h"
#include "world/worldref.h"

class AnimPlayer;
class Character;
class IsoSprite;
class ItemManager;
class MultiAnim;

// The missiles' hooks, by trigger bit.
enum MissileHook : uint32_t {
    kMissileOnTurn = 1,        // no arguments: its answer decides the flight
    kMissileOnHitChar = 2,     // "l" the character
    kMissileOnHitBarrier = 4,  // "ii" the square
    kMissileOnExhaust = 8,     // "ii" the square
};

// How high a missile flies above the ground when no shooter's figure says.
constexpr int32_t kMissileDefaultHeight = 24;
// Pixel positions farther out than this lie beyond every map: whatever is
// computed from them in sixteenths stays far from the limits of its words.
constexpr int32_t kMissileFarthestPixel = 1 << 22;

// Turns every frame of `source` by the fixed-point `angle` (256 units the
// full turn, counter-clockwise on the screen, as the flight's): each frame
// becomes a bitmap frame of the rotated bounding box, its hot spot turned
// about the anchor with it. A frame that cannot be turned (a drawing
// function) is fatal "Unsupported type for rotating missile: %d".
std::unique_ptr<IsoSprite> RotateAnimation(const MultiAnim& source, fixed angle);

class Missile : public ScriptedObject {
public:
    // Flies from square (x, y) of the current map towards `target`'s square;
    // with a shooter, at two thirds of the height of its figure's frame.
    Missile(lua_State* L, ItemManager& items, int32_t definition, int32_t x, int32_t y, Character* target,
            Character* shooter);
    // Flies from pixel (start_x, start_y) of the current map's picture
    // towards pixel (target_x, target_y).
    Missile(lua_State* L, ItemManager& items, int32_t definition, int32_t target_x, int32_t target_y,
            int32_t start_x, int32_t start_y, Character* shooter);
    // A blank missile for loading a saved game, for `items` to adopt.
    Missile(lua_State* L, ItemManager& items);
    ~Missile() override;

    uint32_t GetTag() const override { return MakeTag("MISL"); }
    void CacheLuaTriggers() override;

    // Advances the animation of a turning picture; then "onturn" answers
    // when the script defines it, else the standard course does. 0 ends the
    // flight.
    int32_t Tick() override;
    // One update of the flight without "onturn". Every square the missile
    // passes over in this update is looked at, so that no speed carries it
    // through a wall or a character it would have hit.
    int32_t RunStandardCourse();

    // Also turns the picture of a rotating missile.
    void SetAngle(fixed angle);
    // The square, and the pixel and sub-pixel position of its anchor.
    void SetPosition(int32_t x, int32_t y);
    // The pixel, and the square and the offsets inside it.
    void SetPixelPosition(int32_t pixel_x, int32_t pixel_y);
    void SetRanges(int32_t short_range, int32_t max_range) {
        short_range_ = short_range;
        max_range_ = max_range;
    }
    void set_speed(int32_t speed) { speed_ = speed; }

    // The database index, the sprite, the player (0 none, 255 and its
    // record), the light, the speed, the flags, the position, the pixel and
    // flight words, the shooter's number (-1 none), then "onsave"'s data.
    void Save(SaveStream& stream) override;
    void Load(LoadStream& stream) override;

    int32_t definition() const { return definition_; }
    int32_t speed() const { return speed_; }
    bool rotating() const { return rotating_ != 0; }
    bool collision() const { return collision_ != 0; }
    int32_t sprite() const { return sprite_; }
    const Position& position() const { return position_; }
    int32_t pixel_x() const { return pixel_x_; }
    int32_t pixel_y() const { return pixel_y_; }
    int32_t offset_x() const { return offset_x_; }
    int32_t offset_y() const { return offset_y_; }
    fixed angle() const { return angle_; }
    int32_t start_x() const { return start_x_; }
    int32_t start_y() const { return start_y_; }
    int32_t short_range() const { return short_range_; }
    int32_t max_range() const { return max_range_; }
    int32_t height() const { return height_; }
    // Null once the shooter has left the world.
    Character* shooter() const { return shooter_.Get(); }
    const LightSource& light() const { return light_; }
    LightSource& light() { return light_; }
    // What is drawn now: the turned picture of a rotating missile, else the
    // record's; and the player of the turned picture (null: the shared one).
    IsoSprite* picture() const;
    const AnimPlayer* player() const { return rotated_player_.get(); }

private:
    // False when its class function deleted it: nothing of it is left.
    bool LoadDefinition(int32_t definition, bool reload);
    // LoadDefinition for a new missile.
    bool MakeFrom(int32_t definition);
    // What the destructor undoes: its pictures.
    void LeaveTheWorld();
    void Launch(int32_t start_x, int32_t start_y, int32_t target_x, int32_t target_y, Character* shooter);
    void RebuildRotated();
    // Steps 3 to 6 of the standard course on the square (x, y): 1 flies on.
    int32_t Meet(int32_t x, int32_t y);
    int32_t MapHeight() const;

    ItemManager* items_;
    int32_t definition_ = -1;
    int32_t speed_ = 0;
    int32_t rotating_ = 0;
    int32_t sprite_ = -1;
    int32_t collision_ = 0;
    std::unique_ptr<IsoSprite> rotated_;
    std::unique_ptr<AnimPlayer> rotated_player_;
    LightSource light_;
    Position position_;
    int32_t pixel_x_ = 0;
    int32_t pixel_y_ = 0;
    int32_t offset_x_ = 0;
    int32_t offset_y_ = 0;
    fixed angle_ = 0;
    int32_t sub_x_ = 0;
    int32_t sub_y_ = 0;
    int32_t start_x_ = 0;
    int32_t start_y_ = 0;
    int32_t short_range_ = 0;
    int32_t max_range_ = 0;
    int32_t height_ = kMissileDefaultHeight;
    WorldRef<Character> shooter_;
};

// Whether the missile database holds a record `definition` that parses.
bool IsMissileRecord(int32_t definition);
