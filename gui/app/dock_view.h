#pragma once
// Drawing the dock: tab bars, splitters, tab bodies, floating windows and dragging tabs
// between them. Changes of the layout are collected while drawing and made afterwards.

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gui/app/dock.h"
#include "gui/app/ui_action.h"
#include "gui/look/theme.h"

namespace vexa::gui {

class GuiApp;
struct Frame;

// What an Editor tab's title needs of its document.
struct TabDocument {
    std::string file_name;
    bool modified = false;
};
// "{icon}  {name}"; for Waves "Start" without a waveform; an Editor tab shows its document's
// file name, with " ●" when modified, or "(closed)" without a document.
std::string tab_title(const Tab& t, bool wave_open, const TabDocument* document = nullptr);
bool tab_closeable(const Tab& t);
// The entries of a tab's context menu before the close entry, with the window each moves to
// (0 for the main window, UINT64_MAX for a new one).
struct TabMenuEntry {
    std::string label;
    uint64_t window;
};
std::vector<TabMenuEntry> tab_menu_entries(const DockLayout& dock, bool in_window);
// The status bar's text colour on a fill: dark on light fills, white on dark ones.
uint32_t status_text_rgb(uint8_t r, uint8_t g, uint8_t b);
// The status texts' colour: on a run's fill by its brightness, else palette entry 11.
Rgba status_text_colour(const ThemePalette& palette, std::optional<Pal> fill);

// The dock's colours and sizes (sizes in points) from a palette.
struct DockStyle {
    Rgba tab_bar, tab_bar_line, body;
    Rgba selected_outline, selected_fill, selected_text;
    Rgba tab_fill, tab_text, hovered_fill, hovered_text;
    Rgba close, close_active, close_background;
    Rgba separator, separator_active, drop_highlight;
    float tab_bar_height = 30, tab_min_width = 90, tab_rounding = 6;
    float separator_width = 1, separator_grab = 4;
};
DockStyle dock_style(const ThemePalette& palette);

inline constexpr std::string_view kEmptyTabHint = "Open a waveform or run a simulation";
inline constexpr std::string_view kEveryTabInAWindow =
    "Every tab is in a window of its own: close one to bring its tabs back, or use View \u2192 Bring every tab "
    "back into the main window.";

struct DockView;
struct DockViewDeleter {
    void operator()(DockView* v) const;
};
using DockViewPtr = std::unique_ptr<DockView, DockViewDeleter>;
DockViewPtr make_dock_view();

// Where the dock's part of the last frame went: the trees and splitters, the tab bars, the tab
// bodies (each tab's own drawing) and the torn-off windows' bookkeeping with the drag and drop.
struct DockFrameSplit {
    std::chrono::nanoseconds layout{0}, tab_bars{0}, bodies{0}, windows{0};
};
const DockFrameSplit& dock_frame_split(const DockView& view);

// The main area's dock in the given rectangle of the current window.
void draw_main_dock(GuiApp& app, DockView& view, float x, float y, float w, float h, std::vector<UiAction>& actions);
// The torn-off windows, the drop targets of a dragged tab, then the collected changes.
void finish_dock_frame(GuiApp& app, DockView& view, Frame& frame, std::vector<UiAction>& actions);

}  // namespace vexa::gui
