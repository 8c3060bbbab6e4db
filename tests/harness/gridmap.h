// A map for the path finder's tests and benchmarks: plain arrays of costs,
// flags, regions and occupants, a list of exit records and a set of walls
// between neighbouring tiles, drawn from rows of text.
//
//   '.' cost 1     '1'-'9' that cost     '#' blocked     'E' an exit tile
//
// Regions are drawn the same way: '0'-'9' and 'a'-'z' (10 on), '.' none.
#pragma once

#include <cstdint>
#include <set>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "map/pathfind.h"

namespace harness {

constexpr uint32_t kGridBlocked = 0x4;
constexpr uint32_t kGridExit = 0x20;

// Characters are opaque to the path finder; tests tell them apart by address.
inline const Character* FakeCharacter(int id) {
    static int ids[16];
    return reinterpret_cast<const Character*>(&ids[id]);
}

class GridMap : public PathMap {
public:
    GridMap(int32_t width, int32_t height)
        : width_(width),
          height_(height),
          cost_(Cells(), 1),
          flags_(Cells(), 0),
          region_(Cells(), -1),
          occupant_(Cells(), nullptr) {}

    // Row y of the text is the tiles (0..width-1, y).
    static GridMap FromRows(const std::vector<std::string>& rows) {
        GridMap map(static_cast<int32_t>(rows.at(0).size()), static_cast<int32_t>(rows.size()));
        map.Draw(rows);
        return map;
    }

    void Draw(const std::vector<std::string>& rows) {
        for (int32_t y = 0; y < height_; ++y) {
            for (int32_t x = 0; x < width_; ++x) {
                const char c = rows.at(static_cast<size_t>(y)).at(static_cast<size_t>(x));
                if (c == '#') flags(x, y) |= kGridBlocked;
                if (c == 'E') flags(x, y) |= kGridExit;
                if (c >= '1' && c <= '9') cost(x, y) = static_cast<uint8_t>(c - '0');
            }
        }
    }

    void DrawRegions(const std::vector<std::string>& rows) {
        for (int32_t y = 0; y < height_; ++y) {
            for (int32_t x = 0; x < width_; ++x) {
                const char c = rows.at(static_cast<size_t>(y)).at(static_cast<size_t>(x));
                region(x, y) = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'z' ? c - 'a' + 10 : -1;
            }
        }
    }

    // A tile's flags, which tell the finders over the map when they are
    // written, as the game's map does.
    class Flags {
    public:
        Flags(GridMap& map, int32_t x, int32_t y) : map_(map), x_(x), y_(y) {}
        operator uint32_t() const { return map_.flags_[map_.Index(x_, y_)]; }
        Flags& operator=(uint32_t value) {
            map_.flags_[map_.Index(x_, y_)] = value;
            map_.TileChanged(x_, y_);
            return *this;
        }
        Flags& operator|=(uint32_t bits) { return *this = *this | bits; }
        Flags& operator&=(uint32_t bits) { return *this = *this & bits; }
        Flags& operator^=(uint32_t bits) { return *this = *this ^ bits; }

    private:
        GridMap& map_;
        int32_t x_;
        int32_t y_;
    };

    // Costs and regions are read when a finder makes its grid.
    uint8_t& cost(int32_t x, int32_t y) { return cost_[Index(x, y)]; }
    Flags flags(int32_t x, int32_t y) { return Flags(*this, x, y); }
    int32_t& region(int32_t x, int32_t y) { return region_[Index(x, y)]; }
    void Occupy(int32_t x, int32_t y, const Character* who) {
        occupant_[Index(x, y)] = who;
        OccupantsChanged(x, y);
    }
    // Blocks the step from (x0, y0) onto its neighbour (x1, y1) only.
    void AddWall(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
        walls_.insert({x0, y0, x1, y1});
        TileChanged(x1, y1);
    }
    void AddExit(int32_t x, int32_t y, uint32_t map, int32_t entry) {
        exits_.push_back({x, y, {map, entry}});
        flags(x, y) |= kGridExit;
    }
    void SetWeight(int32_t weight) { weight_ = weight; }
    int32_t flag_writes() const { return flag_writes_; }
    // How often a finder asked who stands on a tile.
    int32_t occupant_questions() const { return occupant_questions_; }

    int32_t Width() const override { return width_; }
    int32_t Height() const override { return height_; }
    uint8_t MoveCost(int32_t x, int32_t y) const override { return cost_[Index(x, y)]; }
    int32_t Region(int32_t x, int32_t y) const override { return region_[Index(x, y)]; }
    int32_t IsBlockedFor(const Character* mover, int32_t x0, int32_t y0, int32_t x1, int32_t y1) const override {
        if (!walls_.empty() && walls_.count({x0, y0, x1, y1})) return 1;
        return BlocksMove(mover, x1, y1);
    }
    int32_t BlocksMove(const Character* mover, int32_t x, int32_t y) const override {
        ++occupant_questions_;
        if (flags_[Index(x, y)] & kGridBlocked) return 1;
        const Character* occupant = occupant_[Index(x, y)];
        return occupant && occupant != mover ? 2 : 0;
    }
    const Character* SoleOccupant(int32_t x, int32_t y) const override { return occupant_[Index(x, y)]; }
    bool IsExit(int32_t x, int32_t y) const override { return flags_[Index(x, y)] & kGridExit; }
    bool FindExitKey(int32_t x, int32_t y, ExitKey* key) const override {
        for (auto it = exits_.rbegin(); it != exits_.rend(); ++it) {
            if (it->x == x && it->y == y) {
                *key = it->key;
                return true;
            }
        }
        return false;
    }
    int32_t PathWeight() const override { return weight_; }
    uint32_t MoveFlags(int32_t x, int32_t y) const override { return flags_[Index(x, y)] & kGridBlocked; }
    void SetMoveFlags(int32_t x, int32_t y, uint32_t move_flags) override {
        ++flag_writes_;
        flags(x, y) = (flags(x, y) & ~kGridBlocked) | (move_flags & kGridBlocked);
    }

private:
    struct Exit {
        int32_t x;
        int32_t y;
        ExitKey key;
    };

    size_t Cells() const { return static_cast<size_t>(width_) * static_cast<size_t>(height_); }
    size_t Index(int32_t x, int32_t y) const {
        if (x < 0 || y < 0 || x >= width_ || y >= height_) throw std::out_of_range("tile off the grid map");
        return static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x);
    }

    int32_t width_;
    int32_t height_;
    std::vector<uint8_t> cost_;
    std::vector<uint32_t> flags_;
    std::vector<int32_t> region_;
    std::vector<const Character*> occupant_;
    std::set<std::tuple<int32_t, int32_t, int32_t, int32_t>> walls_;
    std::vector<Exit> exits_;
    int32_t weight_ = 1;
    int32_t flag_writes_ = 0;
    mutable int32_t occupant_questions_ = 0;
};

}  // namespace harness
