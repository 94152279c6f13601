/*
 * Turns a document's problem list into drawing calls, pointer hits and tooltip text. The underline
 * and dot painters work on one line at a time and rely on d.problems being sorted by start line,
 * while the scrollbar marks and the pointer lookup walk the whole list. The lookup yields indices
 * into that list, which the label builder expands into text for the ImGui tooltip. The document is
 * only read here, and fixed sizes are scaled by the geometry's unit.
 */
#include "gui/editor/diagnostics.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "gui/editor/fold.h"
#include "gui/toolkit/hooks.h"
#include "vhdl-syntax/diag.h"

namespace vexa::gui {

PackedColor ProblemColors::of(const Problem& p) const {
    return p.level == syntax::DiagLevel::Error ? error : warning;
}

// Alternates between a crest 1.5 units above the baseline and a trough 1 unit below it, then
// closes exactly at x1 on the baseline. With x0 = 0, x1 = 6, b = 10 and unit = 1 the points are
// (0, 8.5), (2.5, 11), (5, 8.5) and (6, 10).
std::vector<Vec2> underline_points(float x0, float x1, float b, float unit) {
    std::vector<Vec2> pts;
    const float step = 2.5f * unit;
    bool low = false;
    for (float x = x0; x < x1; x += step, low = !low) pts.push_back({x, low ? b + 1.0f * unit : b - 1.5f * unit});
    pts.push_back({x1, b});
    return pts;
}

void draw_problem_underlines(Painter& p, const Document& d, const EditorGeometry& g, uint64_t line, float y,
                             const ProblemColors& c) {
    const uint64_t len = d.lines[line].size();
    const float b = y + g.row_height - 3 * g.unit;
    for (const Problem& pr : d.problems) {
        // The list is sorted by start line, so no later problem can reach this line. End lines are
        // not sorted, which is why the next test skips instead of stopping.
        if (pr.start.line > line) break;
        if (pr.end.line < line) continue;
        // A line in the middle of a longer problem is underlined from 0 to its full length.
        // Columns are clamped because a problem may point past the end of the line.
        float x0 = column_x(d, g, line, pr.start.line == line ? std::min(pr.start.column, len) : 0);
        float x1 = column_x(d, g, line, pr.end.line == line ? std::min(pr.end.column, len) : len);
        // An empty or very narrow range still gets a wave one character wide, so it stays visible.
        if (x1 - x0 < g.char_width) x1 = x0 + g.char_width;
        std::vector<Vec2> pts = underline_points(x0, x1, b, g.unit);
        p.polyline(pts, c.of(pr), g.unit, false);
    }
}

void draw_problem_dot(Painter& p, const Document& d, const EditorGeometry& g, uint64_t line, float y,
                      const ProblemColors& c) {
    // The binary search lands on the first problem starting at or after this line; the loop below
    // then sees the line's problems as one contiguous run.
    auto first = std::lower_bound(d.problems.begin(), d.problems.end(), line,
                                  [](const Problem& pr, uint64_t l) { return pr.start.line < l; });
    if (first == d.problems.end() || first->start.line != line) return;
    bool error = false;
    for (auto it = first; it != d.problems.end() && it->start.line == line; ++it)
        error = error || it->level == syntax::DiagLevel::Error;
    const Vec2 centre{g.gutter.left + 7 * g.unit, y + g.row_height / 2};
    const float r = 3.5f * g.unit;
    Vec2 pts[16];
    for (int i = 0; i < 16; ++i) {
        float a = float(i) * 6.2831853f / 16;
        pts[i] = {centre.x + r * std::cos(a), centre.y + r * std::sin(a)};
    }
    p.convex_polygon(pts, error ? c.error : c.warning);
}

void draw_scrollbar_marks(Painter& p, const Document& d, const EditorGeometry& g, const ProblemColors& c) {
    const float track = g.vscroll.height();
    // At least one row, so the division below never sees zero.
    const float rows = float(std::max<uint64_t>(g.display_rows, 1));
    for (const Problem& pr : d.problems) {
        float r = float(display_row_of_line(d.folds, pr.start.line));
        float y = g.vscroll.top + track * r / rows;
        p.rect_filled({g.vscroll.left + 2 * g.unit, y}, {g.vscroll.left + 10 * g.unit, y + 2 * g.unit}, c.of(pr));
    }
}

std::vector<size_t> problems_under_pointer(const Document& d, const EditorGeometry& g, float x, float y) {
    std::vector<size_t> out;
    if (d.problems.empty()) return out;
    if (g.gutter.contains(x, y)) {
        uint64_t line = position_at_pointer(d, g, x, y).line;
        for (size_t i = 0; i < d.problems.size(); ++i)
            if (d.problems[i].start.line == line) out.push_back(i);
        return out;
    }
    if (!g.text.contains(x, y)) return out;
    const TextPos at = position_at_pointer(d, g, x, y);
    for (size_t i = 0; i < d.problems.size(); ++i) {
        const Problem& pr = d.problems[i];
        TextPos end = pr.end;
        if (pr.start == pr.end) {
            // One character wide, on its own line only.
            end = next_position(d.lines, pr.end);
            if (end.line != pr.end.line) end = TextPos{pr.end.line, UINT64_MAX};
        }
        // Both ends count as hits, so a pointer position equal to the problem's end still matches.
        if (pr.start <= at && at <= end) out.push_back(i);
    }
    return out;
}

// Each label keeps a pointer into `problems`, so that vector must outlive the labels and not be
// resized meanwhile. A separator precedes the second and later problems, not their help or LRM
// lines.
std::vector<TooltipLabel> diagnostic_tooltip_labels(const std::vector<size_t>& indices, const std::vector<Problem>& problems) {
    std::vector<TooltipLabel> out;
    for (size_t k = 0; k < indices.size(); ++k) {
        const Problem& p = problems[indices[k]];
        const char* level = p.level == syntax::DiagLevel::Error ? "error" : "warning";
        out.push_back({TooltipLabel::Kind::Message, fmt::format("{}[{}]: {}", level, p.rule, p.message), k > 0, &p});
        if (p.help) out.push_back({TooltipLabel::Kind::Help, fmt::format("help: {}", *p.help), false, &p});
        if (p.lrm) out.push_back({TooltipLabel::Kind::Lrm, fmt::format("LRM {}", *p.lrm), false, &p});
    }
    return out;
}

void diagnostic_tooltip(const std::vector<size_t>& indices, const std::vector<Problem>& problems,
                        const ProblemColors& colors, PackedColor text, PackedColor muted, float width,
                        const std::string& id) {
    if (indices.empty()) return;
    ImGui::PushID(id.c_str());
    // A height of 0 lets ImGui fit the window to its content; only the width is fixed.
    ImGui::SetNextWindowSize(ImVec2(width, 0));
    ImGui::BeginTooltip();
    {
        ImGui::PushTextWrapPos(0);
        for (const TooltipLabel& l : diagnostic_tooltip_labels(indices, problems)) {
            if (l.separator_before) ImGui::Separator();
            PackedColor c = l.kind == TooltipLabel::Kind::Message ? colors.of(*l.problem)
                            : l.kind == TooltipLabel::Kind::Help  ? text
                                                                  : muted;
            ImGui::PushStyleColor(ImGuiCol_Text, c);
            // Unformatted output, because a message may contain a percent sign that a printf-style
            // call would interpret.
            ImGui::TextUnformatted(l.text.c_str());
            ImGui::PopStyleColor();
            capture_text(l.text);
        }
        ImGui::PopTextWrapPos();
        ImGui::EndTooltip();
    }
    ImGui::PopID();
}

}  // namespace vexa::gui
