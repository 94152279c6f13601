#pragma once
// Drawing the dock: tab bars, splitters, tab bodies, floating windows and dragging tabs
// between them. Changes of the layout are collected while drawing and made afterwards.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "gui/app/dock.h"
#include "gui/app/ui_action.h"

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

// The main area's dock in the given rectangle of the current window.
void draw_main_dock(GuiApp& app, DockView& view, float x, float y, float w, float h, std::vector<UiAction>& actions);
// The torn-off windows, the drop targets of a dragged tab, then the collected changes.
void finish_dock_frame(GuiApp& app, DockView& view, Frame& frame, std::vector<UiAction>& actions);

}  // namespace vexa::gui
