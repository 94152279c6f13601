#pragma once
// The drawing steps of the main window and its windows; each appends to the frame's action
// list and never acts itself.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gui/app/ui_action.h"
#include "gui/look/theme.h"
#include "gui/look/units.h"

namespace vexa::gui {

class GuiApp;
struct Frame;
struct ThemePalette;

struct FrameLayout {
    float central_top = 0;  // where the panels end and the central area begins
    float central_bottom = 0;
    float width = 0;
};

// The start page as the Waves tab's body without a waveform.
void draw_start_page_body(GuiApp& app, std::vector<UiAction>& actions);
FrameLayout draw_main_window(GuiApp& app, const Frame& frame, std::vector<UiAction>& actions);
void show_shortcuts_window(GuiApp& app);
void show_about_window(GuiApp& app);
void show_licenses_window(GuiApp& app);

// Palette: keys were read before the frame; returns the chosen command, if any.
struct PaletteKeys {
    int up = 0, down = 0;
    bool enter = false, escape = false;
};
std::optional<CommandId> show_command_palette(GuiApp& app, const FrameLayout& layout, const PaletteKeys& keys);

// The notice dialog; returns true when it was acknowledged or dismissed this frame.
bool show_notice_dialog(GuiApp& app, bool escape_pressed);

// Contents of the alert and question dialogs.
void draw_alert_contents(const ThemePalette& palette, std::string_view message, bool& ok);
void draw_question_contents(const ThemePalette& palette, std::string_view title, std::string_view text,
                            const std::vector<std::string>& answers, std::optional<size_t>& answer);

// The texts of the Licenses window's pages, with the version put in.
std::string license_page_text(size_t page);

}  // namespace vexa::gui
