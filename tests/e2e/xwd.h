// Reads the screenshots that xwd writes (truecolour Z pixmaps).
#pragma once

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace e2e {

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

// The same colour but for the noise of scaling and dithering: each channel
// within 6.
inline bool Near(const Rgb& a, const Rgb& b) {
    return std::abs(a.r - b.r) <= 6 && std::abs(a.g - b.g) <= 6 && std::abs(a.b - b.b) <= 6;
}

class XwdImage {
public:
    // False when the file is not a truecolour Z pixmap of 24 or 32 bits a
    // pixel that this reader understands.
    bool Load(const std::string& path);
    int width() const { return width_; }
    int height() const { return height_; }
    Rgb At(int x, int y) const;
    // How many pixels of the w x h box at (x, y) are what `is` looks for.
    int Count(int x, int y, int w, int h, const std::function<bool(const Rgb&)>& is) const;

private:
    int width_ = 0, height_ = 0;
    uint32_t bytes_per_line_ = 0, bytes_per_pixel_ = 0;
    bool msb_first_ = false;
    uint32_t masks_[3] = {};
    std::vector<uint8_t> pixels_;
};

}  // namespace e2e
