// The HTML and text dialogs: a page or a text over an OK button, behind the
// HtmlBox and TextBox standard boxes. The HTML dialog's title is the page's.
#pragma once

#include <cstdint>
#include <memory>

#include "dialogs/modaldlg.h"

class Frame;
class HtmlView;
class Text;

class HtmlDialog : public ModalDialog {
public:
    static constexpr int32_t kWidth = 400;
    static constexpr int32_t kHeight = 280;

    explicit HtmlDialog(const char* url);
    ~HtmlDialog() override;

    // The view's new title becomes the dialog frame's.
    int Broadcast(int msg, int c) override;

    HtmlView* GetView() const { return view_.get(); }
    Frame* GetViewFrame() const { return view_frame_.get(); }

private:
    std::unique_ptr<Frame> view_frame_;
    std::unique_ptr<HtmlView> view_;
};

class TextDialog : public ModalDialog {
public:
    static constexpr int32_t kWidth = 416;
    static constexpr int32_t kHeight = 260;
    static constexpr int32_t kTextHeight = 140;

    explicit TextDialog(const char* text);
    ~TextDialog() override;

    Text* GetTextWidget() const { return text_.get(); }

private:
    std::unique_ptr<Text> text_;
};
