#pragma once
// The main menu bar's six menus as lists of entries, decided from the frame's facts.

#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "gui/app/commands.h"

namespace vexa::gui {

// The run's phase as the Simulate menu sees it.
enum class RunPhase : uint8_t { Analyzing = 0, Running = 1, Paused = 2, Finished = 3 };

struct MenuBarState {
    bool project_open = false;
    bool wave_open = false;
    bool document_open = false;
    bool editor_focused = false;  // which of two commands on one key shows it
    bool run_busy = false;
    std::optional<RunPhase> run_phase;
};

struct MenuEntry {
    enum class Kind : uint8_t { Item, Separator, ThemeSubmenu };
    Kind kind = Kind::Item;
    CommandId id{};
    bool enabled = true;
    friend bool operator==(const MenuEntry&, const MenuEntry&) = default;
};

inline constexpr std::array<std::string_view, 6> kMenuTitles = {"File", "Edit", "View", "Simulate", "Signals", "Help"};

// The entries of menu `index` (0 File ... 5 Help).
std::vector<MenuEntry> menu_entries(size_t index, const MenuBarState& s);

}  // namespace vexa::gui
