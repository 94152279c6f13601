#pragma once
// The Problems tab: the problems of every document open in the editor, grouped by file; a
// click opens the problem's range.

#include <cstddef>
#include <string>
#include <vector>

#include "gui/editor/buffer.h"
#include "gui/editor/search_panel.h"

namespace vexa::gui {

struct Editor;

struct ProblemRow {
    bool header = false;
    size_t document = 0;  // in the list of documents with problems
    size_t problem = 0;   // in that document's problems (problem rows)
};

// The label when no document has problems; none when one has.
std::optional<std::string> problems_empty_text(const Editor& e);
// The open documents whose problems list is not empty, in editor order.
std::vector<const Document*> documents_with_problems(const Editor& e);
std::vector<ProblemRow> problem_rows(const std::vector<const Document*>& documents);
// "{level}[{rule}]: {message}  [{line}:{column}]", 1-based.
std::string problem_row_text(const Problem& p);
// The action a click on a problem row asks for.
PanelAction problem_open_action(const Document& d, const Problem& p);

PanelAction draw_problems_panel(const Editor& e);

}  // namespace vexa::gui
