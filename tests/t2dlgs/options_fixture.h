// The options dialogs' tests: a configuration file of their own, the options
// at their defaults, and helpers that drive a dialog as the player does.
#pragma once

#include <allegro.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dialogs/basedlgs.h"
#include "harness/gui.h"
#include "support/options.h"
#include "t2dlgs/optpages.h"
#include "widgets/button.h"
#include "widgets/text.h"
#include "widgets/thumbnails.h"

namespace options_fixture {

using Strings = std::vector<std::string>;

class ConfigFile {
public:
    ConfigFile() {
        path_ = ::testing::TempDir() + "options_dialog_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".cfg";
        std::remove(path_.c_str());
        Options::ResetToDefaults();
        Options::UseConfigFile(path_.c_str());
    }
    ~ConfigFile() {
        Options::UseNoConfigFile();
        std::remove(path_.c_str());
        Options::ResetToDefaults();
    }
    // What is on disk now.
    std::string Text() const {
        std::ifstream in(path_);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    bool Holds(const std::string& line) const { return Text().find(line + "\n") != std::string::npos; }

private:
    std::string path_;
};

// Clicks as the player does; each call adds steps to the harness's script.
class Player {
public:
    explicit Player(harness::GuiHarness& gui) : gui_(gui) {}

    void ClickOn(const Widget* widget) { gui_.Click(widget->GetX() + 2, widget->GetY() + 2); }
    void ClickMiddle(const Widget* widget) {
        gui_.Click(widget->GetX() + widget->GetWidth() / 2, widget->GetY() + widget->GetHeight() / 2);
    }
    void ClickTab(const OptionsDialog& dialog, int32_t tab) {
        const Thumbnails* strip = dialog.GetTabStrip();
        gui_.Click(strip->GetX() + tab * strip->GetSpacing() + strip->GetTabWidth() / 2,
                   strip->GetY() + strip->GetHeight() / 2);
    }
    void ClickButton(const ModalDialog& dialog, const char* label) { ClickMiddle(dialog.FindButton(label)); }
    // Notes the text of the message box the next step runs, which Escape
    // then closes.
    void AnswerBox(Strings* texts) {
        gui_.Call([texts] {
            auto* box = dynamic_cast<MessageDialog*>(TopDialog());
            texts->push_back(box ? box->GetTextWidget()->GetText() : "(no box)");
        });
        gui_.Key(KEY_ESC, 27);
    }

private:
    harness::GuiHarness& gui_;
};

}  // namespace options_fixture
