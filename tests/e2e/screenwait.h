// Waiting on the screen as a player does: screenshots until the picture
// shows what is looked for.
#pragma once

#include <functional>
#include <string>

#include "e2e/xwd.h"

namespace e2e {

using PictureTest = std::function<bool(const XwdImage&)>;

// A screenshot of the whole display kept at `path` and read back.
bool ScreenshotInto(const std::string& display, const std::string& path, XwdImage* image);

// Up to `looks` screenshots, 200 ms apart and kept at `path`, until one
// `shows` what is looked for (that one in `last` when given). Before each
// look, `before_look` runs with the look's number (from 0), to press a key
// again that the program may have missed.
bool ScreenshotUntil(const std::string& display, const std::string& path, const PictureTest& shows, int looks,
                     XwdImage* last = nullptr, const std::function<void(int)>& before_look = nullptr);

}  // namespace e2e
