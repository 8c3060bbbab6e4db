// The choice of objects from a pile: the object list box with one check
// line per object, named as the world names it, under a line of help, with
// OK and Cancel. A pile longer than the screen holds scrolls in the list.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/modaldlg.h"

class ItemListBox;
class Label;

class ObjectChoiceDialog : public ModalDialog {
public:
    static constexpr int32_t kWidth = 320;

    ObjectChoiceDialog(const std::vector<std::string>& names, const std::string& help);
    ~ObjectChoiceDialog() override;

    // Runs it with the list focused; answers the result code.
    int32_t Run();
    // The positions of the checked lines in the pile, in list order.
    std::vector<int32_t> Checked() const;
    ItemListBox* GetList() const { return list_.get(); }

private:
    std::unique_ptr<Label> help_;
    std::unique_ptr<ItemListBox> list_;
};
