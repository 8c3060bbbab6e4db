/*
 * Takes screenshots of an X display into a file, loads them as XWD images, and polls until a
 * caller's picture test passes or the looks run out.
 */
#include "e2e/screenwait.h"

#include <chrono>
#include <thread>

#include "e2e/harness.h"

namespace e2e {

bool ScreenshotInto(const std::string& display, const std::string& path, XwdImage* image) {
    return Screenshot(display, path) && image->Load(path);
}

bool ScreenshotUntil(const std::string& display, const std::string& path, const PictureTest& shows, int looks,
                     XwdImage* last, const std::function<void(int)>& before_look) {
    for (int look = 0; look < looks; ++look) {
        if (before_look) before_look(look);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        XwdImage shot;
        // A failed screenshot or load counts as a miss, and the loop goes on to the next look.
        if (ScreenshotInto(display, path, &shot) && shows(shot)) {
            if (last) *last = shot;
            return true;
        }
    }
    return false;
}

}  // namespace e2e
