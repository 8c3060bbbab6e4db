#include "t2dlgs/gamedlgs.h"

#include "dialogs/basedlgs.h"

// The texts are text, never a format.
void ScreenDialogs::Message(const std::string& text) { MessageBox("%s", text.c_str()); }

int32_t ScreenDialogs::OkCancel(const std::string& question) {
    return ::OkCancel("%s", question.c_str()) == kModalOk ? kModalOk : kModalCancel;
}

int32_t ScreenDialogs::YesNo(const std::string& question) {
    const int32_t answer = ::YesNo("%s", question.c_str());
    return answer == kModalYes || answer == kModalNo ? answer : kModalCancel;
}

std::optional<int32_t> ScreenDialogs::AskQuantity(const std::string& before, const std::string& after,
                                                  int32_t value, int32_t minimum, int32_t maximum) {
    QuantityDialog dialog(before.c_str(), after.c_str(), value, minimum, maximum);
    if (dialog.Run() != kModalOk) return std::nullopt;
    return dialog.GetValue();
}

ScreenDialogs& TheScreenDialogs() {
    static ScreenDialogs dialogs;
    return dialogs;
}
