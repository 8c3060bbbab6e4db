#include "widgets/mousecur.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "maf/animplay.h"
#include "maf/sprite.h"
#include "support/dirtyrct.h"

namespace {

PlayableMultiAnim* current_definition = nullptr;
std::unique_ptr<AnimPlayer> player;
BITMAP* pointer_image = nullptr;
const Sprite* built_from = nullptr;
int32_t build_count = 0;

// Never destroyed: a dialog that is a static object may outlive any order
// of destruction.
std::vector<KeptMouseCursor*>& KeptCursors() {
    static auto* const kept = new std::vector<KeptMouseCursor*>();
    return *kept;
}

// Without a mouse driver the library keeps no pointer of its own, and
// set_mouse_sprite does nothing; the pointer is then only the globals that
// the screen updater draws from. The updater draws it into every frame it
// copies in either case.
void InstallPointer(BITMAP* image, int focus_x, int focus_y) {
    SetUpdaterPointerShown(image != nullptr);
    if (mouse_driver) {
        set_mouse_sprite(image);
        if (image) set_mouse_sprite_focus(focus_x, focus_y);
        return;
    }
    mouse_sprite = image;
    mouse_x_focus = image ? focus_x : 0;
    mouse_y_focus = image ? focus_y : 0;
}

int BitmapDepth() {
    const int depth = GetSpriteColourDepth();
    return depth ? depth : get_color_depth();
}

// The frame drawn over the mask colour, as the library draws pointers: at
// the screen's depth, which for an 8-bit screen means index 0 where the
// frame is transparent.
BITMAP* DrawFrameImage(const Sprite& sprite) {
    BITMAP* image = create_bitmap_ex(BitmapDepth(), sprite.GetWidth(), sprite.GetHeight());
    if (!image) return nullptr;
    clear_to_color(image, bitmap_mask_color(image));
    sprite.Draw(image, 0, 0);
    if (!screen || bitmap_color_depth(screen) != 8 || bitmap_color_depth(image) == 8) return image;
    BITMAP* indexed = create_bitmap_ex(8, image->w, image->h);
    if (indexed) {
        const int mask = bitmap_mask_color(image);
        const int depth = bitmap_color_depth(image);
        for (int y = 0; y < image->h; ++y)
            for (int x = 0; x < image->w; ++x) {
                const int c = getpixel(image, x, y);
                const int index = makecol8(getr_depth(depth, c), getg_depth(depth, c), getb_depth(depth, c));
                putpixel(indexed, x, y, c == mask ? 0 : index);
            }
    }
    destroy_bitmap(image);
    return indexed;
}

const Sprite* CurrentFrameSprite() {
    if (!current_definition || !player) return nullptr;
    const int32_t frame = player->GetFrame();
    if (frame < 0 || frame >= current_definition->GetFrameCount()) return nullptr;
    return current_definition->GetFrame(frame).sprite;
}

// The new image is installed before the old one is freed, so the library
// never holds a freed pointer.
void ReplacePointerImage(BITMAP* image, int focus_x, int focus_y) {
    scare_mouse();
    InstallPointer(image, focus_x, focus_y);
    if (pointer_image) destroy_bitmap(pointer_image);
    pointer_image = image;
    unscare_mouse();
}

void BuildPointer() {
    const Sprite* sprite = CurrentFrameSprite();
    built_from = sprite;
    if (!sprite) {
        ReplacePointerImage(nullptr, 0, 0);
        return;
    }
    BITMAP* image = DrawFrameImage(*sprite);
    ++build_count;
    const int hot_x = current_definition->GetHotX();
    const int hot_y = current_definition->GetHotY();
    ReplacePointerImage(image, hot_x == -1 ? sprite->GetWidth() / 2 : hot_x,
                        hot_y == -1 ? sprite->GetHeight() / 2 : hot_y);
}

}  // namespace

void SetMouseCursor(PlayableMultiAnim* definition) {
    if (definition == current_definition) return;
    player.reset();
    current_definition = definition;
    if (!definition) {
        built_from = nullptr;
        ReplacePointerImage(nullptr, 0, 0);
        return;
    }
    player = std::make_unique<AnimPlayer>(definition);
    player->Tick();
    BuildPointer();
}

PlayableMultiAnim* GetMouseCursor() { return current_definition; }

KeptMouseCursor::KeptMouseCursor() { KeptCursors().push_back(this); }

KeptMouseCursor::~KeptMouseCursor() {
    std::vector<KeptMouseCursor*>& kept = KeptCursors();
    kept.erase(std::remove(kept.begin(), kept.end(), this), kept.end());
}

void WithdrawMouseCursor(const PlayableMultiAnim* gone, PlayableMultiAnim* replacement) {
    if (!gone) return;
    for (KeptMouseCursor* kept : KeptCursors())
        if (kept->definition_ == gone) kept->definition_ = replacement;
    if (current_definition == gone) SetMouseCursor(replacement);
}

void UpdateMouseCursor() {
    if (!current_definition) return;
    player->Tick();
    if (CurrentFrameSprite() != built_from) BuildPointer();
}

BITMAP* GetMouseCursorImage() { return pointer_image; }
int32_t MouseCursorBuildCount() { return build_count; }
