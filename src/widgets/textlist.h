// TextList: a list of text items, each with a user value and a check flag.
// A press selects the line under the mouse and checks it as the check mode
// says: not at all, one item at a time, or toggling each.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "widgets/listbox.h"

enum CheckMode : int32_t {
    kCheckNone = 0,
    kCheckSingle = 1,
    kCheckMultiple = 2,
};

class TextList : public ListBox {
public:
    static constexpr int32_t kDefaultItemValue = 4;

    TextList() = default;

    void AddItem(const char* text, int32_t data);
    // Before the item at the index (at the end past the last).
    void InsertItem(int32_t index, const char* text, int32_t data);
    // One item with its data, flag and value.
    void MoveItem(int32_t from, int32_t to);
    void RemoveItem(int32_t index);
    void Clear();
    virtual void CheckItem(int32_t index);

    void SetCheckMode(int32_t mode) { check_mode_ = mode; }
    int32_t GetCheckMode() const { return check_mode_; }
    void SetDefaultItemValue(int32_t value) { default_item_value_ = value; }
    bool IsChecked(int32_t index) const;
    int32_t GetData(int32_t index) const;
    int32_t GetItemValue(int32_t index) const;
    void SetItemValue(int32_t index, int32_t value);
    // The item last checked, -1 for none.
    int32_t GetMarked() const { return marked_; }
    std::vector<int32_t> GetCheckedData() const;
    std::vector<int32_t> GetCheckedIndices() const;

    int32_t GetCount() const override { return static_cast<int32_t>(items_.size()); }
    const char* GetItem(int32_t index) const override;

    int Draw(int c) override;
    int OnLPress(int c) override;
    int OnKey(int c) override;

private:
    struct Item {
        std::string text;
        int32_t data;
        bool checked;
        int32_t value;
    };

    bool Exists(int32_t index) const { return index >= 0 && index < GetCount(); }
    void DrawRow(BITMAP* s, int32_t row, int32_t mark_width, bool focused);

    std::vector<Item> items_;
    int32_t marked_ = -1;
    int32_t default_item_value_ = kDefaultItemValue;
    int32_t check_mode_ = kCheckNone;
};
