/*
 * Shows an optional bitmap and an optional text inside a widget's frame. Each setter stores its
 * value and asks for a redraw; Draw lets the base draw the frame, then draws the bitmap and over
 * it the text, both clipped to the area inside the border.
 */
#include "widgets/label.h"

#include "support/textdraw.h"
#include "widgets/surface.h"

Label::Label(const char* text) { SetText(text); }

Label::Label(BITMAP* bitmap) : bitmap_(bitmap) {}

Label::Label(BITMAP* bitmap, const char* text) : bitmap_(bitmap) { SetText(text); }

void Label::SetBitmap(BITMAP* bitmap, bool stretch) {
    bitmap_ = bitmap;
    stretch_ = stretch;
    Redraw();
}

void Label::SetText(const char* text) {
    // A null text clears it, and then no text is drawn.
    if (text) text_ = text;
    else text_.reset();
    Redraw();
}

void Label::SetAlignment(int32_t alignment) {
    alignment_ = alignment;
    Redraw();
}

int Label::Draw(int c) {
    const int32_t colour = TextColour();
    Widget::Draw(c);
    DrawContent(colour);
    return D_O_K;
}

// Both are kept inside the frame; the bitmap goes first so that the text
// lies over it.
void Label::DrawContent(int32_t colour) {
    BITMAP* s = GetSurface();
    if (!s) return;
    const int32_t border = GetBorderWidth();
    SetSurfaceClip(s, border, border, GetWidth() - border - 1, GetHeight() - border - 1);
    if (bitmap_) DrawBitmap(s, border);
    if (text_) DrawText(s, border, colour);
    ResetSurfaceClip(s);
}

// The library's masked drawing reads the source as if it had the target's
// depth; a bitmap of another depth is drawn through a converted copy.
void Label::DrawBitmap(BITMAP* s, int32_t border) {
    BITMAP* image = bitmap_;
    const int depth = bitmap_color_depth(s);
    if (bitmap_color_depth(image) != depth) {
        image = create_bitmap_ex(depth, bitmap_->w, bitmap_->h);
        // If the copy cannot be made, no bitmap is drawn.
        if (!image) return;
        blit(bitmap_, image, 0, 0, 0, 0, bitmap_->w, bitmap_->h);
    }
    const int32_t inner_w = GetWidth() - 2 * border, inner_h = GetHeight() - 2 * border;
    // An unstretched bitmap is centred on the whole widget and cut at the border; a stretched one
    // fills the inner area and is skipped when the border leaves no room.
    if (!stretch_) draw_sprite(s, image, (GetWidth() - image->w) / 2, (GetHeight() - image->h) / 2);
    else if (inner_w > 0 && inner_h > 0)
        masked_stretch_blit(image, s, 0, 0, image->w, image->h, border, border, inner_w, inner_h);
    // Only the converted copy made above is destroyed here.
    if (image != bitmap_) destroy_bitmap(image);
}

void Label::DrawText(BITMAP* s, int32_t border, int32_t colour) {
    FONT* f = GetFont();
    const char* text = text_->c_str();
    const int32_t w = GetWidth();
    if (alignment_ == kAlignJustify) {
        // The library draws the text left-aligned when more than a quarter of the width would have
        // to go into the gaps.
        textout_justify_ex(s, f, text, border, w - border, border, w / 4, colour, -1);
        return;
    }
    // Called with no bitmap, and its result is taken as the text's width.
    const int32_t text_width = DrawHotkeyText(nullptr, f, text, 0, 0, 0);
    // Centred by default; a width of 100 and a text of 40 give x 30.
    int32_t x = (w - text_width) / 2;
    if (alignment_ == kAlignLeft) x = border;
    else if (alignment_ == kAlignRight) x = w - text_width - border;
    DrawHotkeyText(s, f, text, x, (GetHeight() - text_height(f)) / 2, colour);
}
