// Named areas of a map: points, circles and rectangles, each known by a
// four-character id, and the table of one map's areas sorted by id.
//
// Distances are in the world's step units: 5 per straight step, 7 per
// diagonal step.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "world/position.h"

// The step distance of a move by (dx, dy).
int64_t StepDistance(int64_t dx, int64_t dy);

enum class LocationKind : int32_t {
    kPoint = 1,
    kCircle = 2,
    kRect = 3,
};

class Location {
public:
    Location(uint32_t id, uint32_t map, int32_t x, int32_t y, int32_t size, int32_t reach);
    virtual ~Location() = default;
    Location(const Location&) = delete;
    Location& operator=(const Location&) = delete;

    virtual bool Contains(int32_t x, int32_t y) const = 0;
    // The step distance from (x, y) to the area.
    virtual int32_t GetDistance(int32_t x, int32_t y) const = 0;
    // A square of the area, drawn from the program's one random source.
    virtual void GetRandomPoint(int32_t* x, int32_t* y) const = 0;
    virtual LocationKind kind() const = 0;

    uint32_t id() const { return id_; }
    // The centre.
    const Position& position() const { return position_; }
    int32_t size() const { return size_; }
    int32_t reach() const { return reach_; }

protected:
    // The step distance from (x, y) to the centre.
    int64_t DistanceToCentre(int32_t x, int32_t y) const;

private:
    uint32_t id_;
    Position position_;
    int32_t size_;
    int32_t reach_;
};

class PointLocation : public Location {
public:
    PointLocation(uint32_t id, uint32_t map, int32_t x, int32_t y);
    bool Contains(int32_t x, int32_t y) const override;
    int32_t GetDistance(int32_t x, int32_t y) const override;
    void GetRandomPoint(int32_t* x, int32_t* y) const override;
    LocationKind kind() const override { return LocationKind::kPoint; }
};

class CircleLocation : public Location {
public:
    // A negative radius counts as 0.
    CircleLocation(uint32_t id, uint32_t map, int32_t x, int32_t y, int32_t radius);
    bool Contains(int32_t x, int32_t y) const override;
    int32_t GetDistance(int32_t x, int32_t y) const override;
    // r = draw % radius, angle = draw % 256 (256 steps a turn); each offset
    // is r times the cosine or sine in 16.16 fixed point, floored.
    void GetRandomPoint(int32_t* x, int32_t* y) const override;
    LocationKind kind() const override { return LocationKind::kCircle; }
};

class RectLocation : public Location {
public:
    // Negative sizes count as 0: such a rectangle holds no square.
    RectLocation(uint32_t id, uint32_t map, int32_t x, int32_t y, int32_t width, int32_t height);
    bool Contains(int32_t x, int32_t y) const override;
    // Measured from the centre less the reach. The reach is the square of
    // half the diagonal, rounded up, times 5, not the half diagonal itself,
    // so a large rectangle answers 0 well beyond its sides; kept as the
    // world's scripts know it.
    int32_t GetDistance(int32_t x, int32_t y) const override;
    void GetRandomPoint(int32_t* x, int32_t* y) const override;
    LocationKind kind() const override { return LocationKind::kRect; }

    int32_t x() const { return x_; }
    int32_t y() const { return y_; }
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }

private:
    int32_t x_, y_, width_, height_;
};

// One map's locations in ascending id order; equal ids keep the order they
// were inserted in. The table owns its locations.
class LocationTable {
public:
    void Insert(std::unique_ptr<Location> location);
    // A location with that id, null when there is none. Binary search, so
    // with equal ids any one of them may answer.
    Location* Find(uint32_t id) const;

    int32_t Count() const { return static_cast<int32_t>(entries_.size()); }
    Location* At(int32_t index) const { return entries_[static_cast<size_t>(index)].location.get(); }

private:
    struct Entry {
        uint32_t id;
        std::unique_ptr<Location> location;
    };
    std::vector<Entry> entries_;
};
