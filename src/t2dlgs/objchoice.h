// The choice of objects from a pile: one check line per object, named as
// the world names it, under a line of help, with OK and Cancel.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/modaldlg.h"

class Label;
class ToggleButton;

class ObjectChoiceDialog : public ModalDialog {
public:
    static constexpr int32_t kWidth = 320;
    static constexpr int32_t kLinePitch = 18;

    ObjectChoiceDialog(const std::vector<std::string>& names, const std::string& help);
    ~ObjectChoiceDialog() override;

    // Runs it; answers the result code.
    int32_t Run();
    // The checked lines, in list order.
    std::vector<int32_t> Checked() const;
    ToggleButton* Line(int32_t index) const { return lines_[static_cast<size_t>(index)].get(); }
    int32_t LineCount() const { return static_cast<int32_t>(lines_.size()); }

private:
    std::unique_ptr<Label> help_;
    std::vector<std::unique_ptr<ToggleButton>> lines_;
};
