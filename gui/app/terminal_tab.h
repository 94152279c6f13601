#pragma once
// The Terminal tab: the show toggles, Clear, copy and the filter, then the lines that pass,
// coloured by kind, following the newest, with a source location in a line as a link.

#include <optional>
#include <string>

#include "gui/look/theme.h"
#include "gui/terminal.h"

namespace vexa::gui {

// The colour of a line's kind.
Pal terminal_kind_colour(TerminalKind kind);
// The lines that pass, joined with line feeds: what the copy button copies.
std::string terminal_copy_text(Terminal& terminal);
// The list's text when no row shows; none when rows show.
std::optional<std::string> terminal_empty_text(Terminal& terminal);

// Draws the tab's body; gives the location the user clicked, if any (taken out of the store).
std::optional<SourceLink> draw_terminal_tab(Terminal& terminal, const ThemePalette& palette);

}  // namespace vexa::gui
