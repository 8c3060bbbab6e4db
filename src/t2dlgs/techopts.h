// The technical options: fog of war, colour depth, screen updating, the
// graphics switches and the palette cache, and the mouse's behaviour. OK
// applies them in a fixed order: the restart notices, the sprites loaded
// again for a new transparency, then the options stored.
#pragma once

#include <cstdint>

#include "t2dlgs/optpages.h"

class Line;
class SpinBox;
class ToggleButton;

class TechOptionsDialog : public OptionsDialog {
public:
    // What the two number lines refuse, each leaving its option as it was.
    static constexpr char kPaletteCacheRefused[] = "Not enough memory: palette cache size unchanged";
    static constexpr char kTooltipDelayRefused[] = "Invalid tooltip delay: tooltip delay unchanged";

    // The controls show the options in force.
    TechOptionsDialog();

    // Runs the dialog; OK applies the settings, any other ending changes
    // nothing. Answers the result code.
    int32_t Run();

    int32_t FogGroup() const { return fog_group_; }
    int32_t DepthGroup() const { return depth_group_; }
    int32_t UpdatingGroup() const { return updating_group_; }
    ToggleButton* WaitVsyncBox() const { return wait_vsync_; }
    ToggleButton* GouraudBox() const { return gouraud_; }
    ToggleButton* TransparencyBox() const { return transparency_; }
    ToggleButton* LightingBox() const { return lighting_; }
    ToggleButton* GroundSelectionBox() const { return ground_selection_; }
    Line* PaletteCacheLine() const { return palette_cache_; }
    SpinBox* ScrollingSpeedBox() const { return scrolling_speed_; }
    Line* TooltipDelayLine() const { return tooltip_delay_; }

private:
    void AddDisplayTab();
    void AddGraphicsTab();
    void AddMouseTab();
    void Apply();
    void ApplyTransparency();
    void ApplyPaletteCache();
    void ApplyTooltipDelay();

    int32_t fog_group_ = 0;
    int32_t depth_group_ = 0;
    int32_t updating_group_ = 0;
    ToggleButton* wait_vsync_ = nullptr;
    ToggleButton* gouraud_ = nullptr;
    ToggleButton* transparency_ = nullptr;
    ToggleButton* lighting_ = nullptr;
    ToggleButton* ground_selection_ = nullptr;
    Line* palette_cache_ = nullptr;
    SpinBox* scrolling_speed_ = nullptr;
    Line* tooltip_delay_ = nullptr;
};
