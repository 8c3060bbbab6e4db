#include "widgets/surface.h"

#include <allegro.h>
#include <allegro/internal/aintern.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>
#include <unordered_map>

namespace {

// A rectangle with its right and bottom edges excluded.
struct Area {
    int32_t left, top, right, bottom;
    bool Empty() const { return right <= left || bottom <= top; }
};

Area Intersect(const Area& a, const Area& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

struct SurfaceRecord {
    Area drawable;  // in the surface's own coordinates
    // What rows outside the parent point at: never drawn on (the clip keeps
    // drawing away), but a careless read of such a row stays inside it.
    std::unique_ptr<uint8_t[]> scratch_row;
    bool switch_registered = false;
};

std::unordered_map<const BITMAP*, SurfaceRecord>& Surfaces() {
    static std::unordered_map<const BITMAP*, SurfaceRecord> surfaces;
    return surfaces;
}

const SurfaceRecord* RecordOf(const BITMAP* bitmap) {
    const auto found = Surfaces().find(bitmap);
    return found == Surfaces().end() ? nullptr : &found->second;
}

// Where drawing on the bitmap may go: a surface's drawable area, or the
// whole of any other bitmap.
Area DrawableArea(const BITMAP* bitmap) {
    if (const SurfaceRecord* record = RecordOf(bitmap)) return record->drawable;
    return {0, 0, bitmap->w, bitmap->h};
}

void ApplyClip(BITMAP* bitmap, const Area& area) {
    bitmap->clip = TRUE;
    if (area.Empty()) {
        bitmap->cl = bitmap->cr = bitmap->ct = bitmap->cb = 0;
    } else {
        bitmap->cl = area.left;
        bitmap->ct = area.top;
        bitmap->cr = area.right;
        bitmap->cb = area.bottom;
    }
    if (bitmap->vtable->set_clip) bitmap->vtable->set_clip(bitmap);
}

// The parent gets an id from the library's counter, so that the library
// knows the two share pixels (a blit between them then copies safely).
void ShareId(BITMAP* parent, BITMAP* surface) {
    if (!(parent->id & BMP_ID_MASK)) {
        parent->id |= _sub_bitmap_id_count;
        _sub_bitmap_id_count = (_sub_bitmap_id_count + 1) & BMP_ID_MASK;
    }
    surface->id = (parent->id | BMP_ID_SUB) & ~static_cast<unsigned long>(BMP_ID_LOCKED);
}

void CopyDrawingTable(const BITMAP* parent, BITMAP* surface) {
    surface->vtable = parent->vtable;
    surface->write_bank = parent->write_bank;
    surface->read_bank = parent->read_bank;
    surface->seg = parent->seg;
    surface->dat = nullptr;
    surface->extra = nullptr;
}

// Row r of the surface: the parent's row y + r moved x pixels along, or the
// scratch row when that row is not one the parent may draw in.
void PointRows(BITMAP* parent, BITMAP* surface, int32_t x, int32_t y, const Area& parent_area,
               uint8_t* scratch_row) {
    const int32_t bytes_per_pixel = BYTES_PER_PIXEL(bitmap_color_depth(parent));
    const int32_t column = is_planar_bitmap(parent) ? x / 4 : x;
    for (int32_t r = 0; r < surface->h; ++r) {
        const int32_t parent_row = y + r;
        const bool inside = parent_row >= parent_area.top && parent_row < parent_area.bottom;
        surface->line[r] = inside ? parent->line[parent_row] + static_cast<ptrdiff_t>(column) * bytes_per_pixel
                                  : scratch_row;
    }
}

}  // namespace

BITMAP* CreateSubBitmap(BITMAP* parent, int32_t x, int32_t y, int32_t w, int32_t h) {
    if (!parent) return nullptr;
    if (int64_t{x} + w > parent->w) w = static_cast<int32_t>(std::max<int64_t>(int64_t{parent->w} - x, 1));
    if (int64_t{y} + h > parent->h) h = static_cast<int32_t>(std::max<int64_t>(int64_t{parent->h} - y, 1));
    w = std::max(w, 1);
    h = std::max(h, 1);
    const int32_t bytes_per_pixel = BYTES_PER_PIXEL(bitmap_color_depth(parent));
    SurfaceRecord record;
    record.scratch_row.reset(new (std::nothrow) uint8_t[static_cast<size_t>(w) * bytes_per_pixel]());
    auto* surface = static_cast<BITMAP*>(std::calloc(1, sizeof(BITMAP) + sizeof(unsigned char*) * h));
    if (!surface || !record.scratch_row) {
        std::free(surface);
        return nullptr;
    }
    surface->w = w;
    surface->h = h;
    CopyDrawingTable(parent, surface);
    surface->x_ofs = parent->x_ofs + x;
    surface->y_ofs = parent->y_ofs + y;

    acquire_bitmap(parent);
    ShareId(parent, surface);
    const Area parent_area = DrawableArea(parent);
    PointRows(parent, surface, x, y, parent_area, record.scratch_row.get());
    const Area own = {0, 0, w, h};
    const Area shifted = {parent_area.left - x, parent_area.top - y, parent_area.right - x, parent_area.bottom - y};
    record.drawable = Intersect(own, shifted);
    if (record.drawable.Empty()) record.drawable = {0, 0, 0, 0};
    ApplyClip(surface, record.drawable);
    if (parent->id & (BMP_ID_VIDEO | BMP_ID_SYSTEM)) {
        _register_switch_bitmap(surface, parent);
        record.switch_registered = true;
    }
    release_bitmap(parent);
    Surfaces().emplace(surface, std::move(record));
    return surface;
}

void DestroySubBitmap(BITMAP* surface) {
    const auto found = Surfaces().find(surface);
    if (found == Surfaces().end()) return;
    if (found->second.switch_registered) _unregister_switch_bitmap(surface);
    Surfaces().erase(found);
    std::free(surface);
}

bool IsSubBitmapSurface(const BITMAP* bitmap) { return RecordOf(bitmap) != nullptr; }

void SetSurfaceClip(BITMAP* bitmap, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (!RecordOf(bitmap)) {
        set_clip_rect(bitmap, x1, y1, x2, y2);
        return;
    }
    const Area wanted = {x1, y1, static_cast<int32_t>(std::min<int64_t>(int64_t{x2} + 1, INT32_MAX)),
                         static_cast<int32_t>(std::min<int64_t>(int64_t{y2} + 1, INT32_MAX))};
    ApplyClip(bitmap, Intersect(wanted, DrawableArea(bitmap)));
}

void ResetSurfaceClip(BITMAP* bitmap) {
    if (!RecordOf(bitmap)) {
        set_clip_rect(bitmap, 0, 0, bitmap->w - 1, bitmap->h - 1);
        return;
    }
    ApplyClip(bitmap, DrawableArea(bitmap));
}

int32_t SurfaceGetPixel(BITMAP* bitmap, int32_t x, int32_t y) {
    const Area area = DrawableArea(bitmap);
    if (x < area.left || x >= area.right || y < area.top || y >= area.bottom) return -1;
    return getpixel(bitmap, x, y);
}
