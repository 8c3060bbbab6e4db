/*
 * Builds the game behaviour page of the options in five framed groups set in two columns. The
 * groups hold the auto-take and chore check boxes, the pace and friendly-attack radio groups, and
 * one miscellaneous check box. Each control shows the value of its Options field in force when the
 * page is built, and each carries its group's help text.
 */
#include "t2dlgs/gameopts.h"

#include "support/options.h"
#include "widgets/frame.h"

namespace {

constexpr int32_t kWidth = 480, kHeight = 360;

constexpr char kAutoTakeHelp[] =
    "Thou can select types of items that thou will automatically take every time there is such items near thou";
constexpr char kMicroHelp[] = "Choose which chores thy party sees to on its own";
constexpr char kPaceHelp[] = "Choose thy party's travelling pace";
constexpr char kFriendlyHelp[] = "Choose whether to attack friendly characters";
constexpr char kMiscHelp[] = "Various other game behaviors";

// Pairs a check box label with the Options field it shows; a nonzero field starts checked.
struct Box {
    const char* label;
    const int32_t* option;
};

constexpr int32_t kRowPitch = 16;
constexpr int32_t kInset = 12, kFirstRow = 18;

}  // namespace

GameOptionsDialog::GameOptionsDialog() : OptionsDialog("Game behavior", kWidth, kHeight, false) {
    const int32_t half = GetPage()->GetWidth() / 2;
    // Each column is the page's half width less 14: for a page 460 wide, half is 230, so the left
    // groups span x 10 to 226 and the right ones start at 234.
    const int32_t left = 10, right = half + 4, column = half - 14;

    const Box take[] = {{"money/gems", &Options::autotake_money_and_gems},
                        {"weapons", &Options::autotake_weapons},
                        {"armor/clothes", &Options::autotake_armors_and_clothes},
                        {"misc items", &Options::autotake_misc_items}};
    AddGroup("Auto Take", kAutoTakeHelp, left, 8, column, 88);
    // Rows step by kRowPitch below the group's top plus kFirstRow: the fourth box sits at 8 + 18 +
    // 3 × 16 = 74, inside the group's height of 88.
    for (int32_t i = 0; i < 4; ++i)
        AddCheckBox(take[i].label, *take[i].option != 0, kAutoTakeHelp, left + kInset, 8 + kFirstRow + i * kRowPitch);

    const Box chores[] = {{"Manage lights", &Options::manage_lights_threshold},
                          {"Repair items", &Options::repair_items},
                          {"Keep food stocks", &Options::food_stocks},
                          {"Eat when hungry", &Options::eat_when_hungry},
                          {"Keep ammo stocks", &Options::ammo_stocks}};
    AddGroup("Micro management", kMicroHelp, right, 8, column, 104);
    for (int32_t i = 0; i < 5; ++i)
        AddCheckBox(chores[i].label, *chores[i].option != 0, kMicroHelp, right + kInset,
                    8 + kFirstRow + i * kRowPitch);

    const char* paces[] = {"Slow", "Medium", "Fast"};
    AddGroup("Travel pace", kPaceHelp, left, 104, column, 72);
    const int32_t pace = NewRadioGroup();
    // The radio value is the index, so Options::pace 0, 1 and 2 select Slow, Medium and Fast, and
    // any other value leaves none selected.
    for (int32_t i = 0; i < 3; ++i)
        AddRadio(paces[i], pace, i, Options::pace == i, kPaceHelp, left + kInset, 104 + kFirstRow + i * kRowPitch);

    const char* attacks[] = {"Allow attack", "Never attack", "Ask before attacking"};
    // Starts at y 120 because the micro management group above it ends at 8 + 104 = 112.
    AddGroup("Friendly characters", kFriendlyHelp, right, 120, column, 72);
    const int32_t friendly = NewRadioGroup();
    for (int32_t i = 0; i < 3; ++i)
        AddRadio(attacks[i], friendly, i, Options::friendly_attack == i, kFriendlyHelp, right + kInset,
                 120 + kFirstRow + i * kRowPitch);

    AddGroup("Miscellaneous", kMiscHelp, left, 184, column, 40);
    AddCheckBox("Flickering lightsources:", Options::flickering_lightsources != 0, kMiscHelp, left + kInset,
                184 + kFirstRow);
    Finish();
}
