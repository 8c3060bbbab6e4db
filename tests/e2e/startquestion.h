// Start-up asks whether to write the system report before the main menu
// shows; every test that starts the program answers it as a player does.
#pragma once

#include <string>

#include "e2e/xwd.h"

namespace e2e {

enum class ReportAnswer { kNo, kYes };

// Whether the question's Yes and No buttons show in the window whose top
// left corner is at (x, y).
bool ShowsReportQuestion(const XwdImage& shot, int x, int y);

// Waits for the program's 640 x 480 window (its corner in *x, *y), clicks
// its bare corner so that it takes the keys, waits for the question and
// answers it with one key. Screenshots go to `shot_path`.
// False, naming what did not come, in *missing.
bool AnswerReportQuestion(const std::string& display, const std::string& shot_path, int* x, int* y,
                          ReportAnswer answer = ReportAnswer::kNo, std::string* missing = nullptr);

}  // namespace e2e
