#pragma once
// The problems of a document in its view: wavy underlines, gutter dots, scrollbar marks and
// the tooltip of the problems under the pointer.

#include <cstdint>
#include <string>
#include <vector>

#include "gui/editor/buffer.h"
#include "gui/editor/view.h"
#include "gui/toolkit/painter.h"

namespace vexa::gui {

struct ProblemColors {
    PackedColor warning = 0, error = 0;
    PackedColor of(const Problem& p) const;
};

// The wave under the problems that cover `line`, drawn at row top `y`.
void draw_problem_underlines(Painter& p, const Document& d, const EditorGeometry& g, uint64_t line, float y,
                             const ProblemColors& c);
// The dot of a line where a problem starts: the error colour when one of them is an error.
void draw_problem_dot(Painter& p, const Document& d, const EditorGeometry& g, uint64_t line, float y,
                      const ProblemColors& c);
// A mark per problem on the vertical scrollbar's track, at its start line's display row.
void draw_scrollbar_marks(Painter& p, const Document& d, const EditorGeometry& g, const ProblemColors& c);
// The points of one underline from x0 to x1 with baseline b, in drawing units of `unit`.
std::vector<Vec2> underline_points(float x0, float x1, float b, float unit);

// The problems under the pointer, in the document's order: on the gutter those that start on
// its line, on the text those that cover its position.
std::vector<size_t> problems_under_pointer(const Document& d, const EditorGeometry& g, float x, float y);

struct TooltipLabel {
    enum class Kind : uint8_t { Message, Help, Lrm } kind = Kind::Message;
    std::string text;
    bool separator_before = false;
    const Problem* problem = nullptr;
};
std::vector<TooltipLabel> diagnostic_tooltip_labels(const std::vector<size_t>& indices, const std::vector<Problem>& problems);
// Shows the tooltip at the pointer, 560 points wide, under the given id.
void diagnostic_tooltip(const std::vector<size_t>& indices, const std::vector<Problem>& problems,
                        const ProblemColors& colors, PackedColor text, PackedColor muted, float width,
                        const std::string& id);

}  // namespace vexa::gui
