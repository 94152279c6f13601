#pragma once
// Floating tab windows: their placements (saved as "tab-windows"), the cascade of new windows,
// titles, and bringing their tabs back into the main area.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "gui/app/dock.h"

namespace vexa::gui {

struct Placement {
    DockPoint pos;   // top-left corner
    DockPoint size;  // inner width and height
    friend bool operator==(const Placement&, const Placement&) = default;
};
using TabWindows = std::map<uint64_t, Placement>;
inline constexpr float kMinWindowWidth = 240, kMinWindowHeight = 160;

std::string encode_placement(const TabWindows& windows);
std::optional<TabWindows> decode_placement(std::string_view text);

// Indexes of the Window surfaces, ascending.
std::vector<uint64_t> window_surfaces(const DockLayout& dock);
// The display names of the surface's tabs joined with ", "; "" for none.
std::string window_title(const DockLayout& dock, uint64_t surface);
// "{} — Vexara".
std::string window_caption(const DockLayout& dock, uint64_t surface);
// Puts the tabs into a new window surface (the lowest Empty slot from 1, else the end).
uint64_t add_window_surface(DockLayout& dock, const std::vector<Tab>& tabs);
// Moves every tab of the window back into the main area by `show_tab`, then removes it.
void bring_window_back(DockLayout& dock, uint64_t surface);

// Every window back, in index order; a window holding Waves first when the main area has none.
void bring_every_window_back(DockLayout& dock);

// The frame's bookkeeping of the floating windows, apart from drawing.
struct TearOffViewport {
    uint64_t serial = 0;
};
struct TearOffState {
    TabWindows tab_windows;
    std::unordered_map<uint64_t, TearOffViewport> viewports;
    uint64_t next_serial = 0;
};
// Drops placements and viewports of surfaces that are no windows, then gives every window a
// placement (cascading from `origin`) and a viewport. Returns the windows with their serials.
struct ShownWindow {
    uint64_t surface;
    uint64_t serial;
    Placement placement;
};
void prepare_windows(const DockLayout& dock, TearOffState& state, DockPoint origin, std::vector<ShownWindow>& out);
std::vector<ShownWindow> prepare_windows(const DockLayout& dock, TearOffState& state, DockPoint origin);
// A placement reported by a window: sizes raised to the minimum.
void report_placement(TearOffState& state, uint64_t surface, Placement p);
// A placement read back, made safe: finite, at least the minimum size, and its title bar on
// the main window of `main_size` at `main_pos` on the screen.
Placement clamp_placement(Placement p, DockPoint main_size, DockPoint main_pos = {0, 0});
void reset_tab_windows(TearOffState& state, TabWindows windows);

}  // namespace vexa::gui
