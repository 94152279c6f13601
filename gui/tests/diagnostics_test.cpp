// The problems in the editor view through the recording painter: underlines, gutter dots,
// scrollbar marks, and the problems under the pointer with their tooltip labels.
#include <gtest/gtest.h>

#include <cmath>

#include <fmt/format.h>

#include "gui/editor/diagnostics.h"
#include "gui/editor/doc.h"
#include "gui/editor/fold.h"
#include "gui/editor/view.h"
#include "vhdl-syntax/diag.h"

namespace vexa::gui {
namespace {

using syntax::DiagLevel;
// Two different values, so a colour check fails if the error and warning colours are swapped.
constexpr ProblemColors kColors{0xFF00AAFFu, 0xFF0000FFu};

// Line i holds `width` copies of one letter, with no newline after the last line, so the text has
// exactly n lines. Columns run from 0 to `width`, and column 20 of a default line is its end.
Document doc_of_lines(size_t n, size_t width = 20) {
    std::string text;
    for (size_t i = 0; i < n; ++i) text += std::string(width, char('a' + i % 26)) + (i + 1 < n ? "\n" : "");
    return open_document(1, "/t/a.vhd", text, LineEnding::Lf, TextEncoding::Utf8, 4);
}

// Defaults to an error without help or LRM text. The rule is the same for every problem built
// here, which is why the tooltip test expects "[undeclared]" on both of its headings.
Problem problem(TextPos a, TextPos b, DiagLevel level = DiagLevel::Error, std::string message = "m",
                std::optional<std::string> help = {}, std::optional<std::string> lrm = {}) {
    Problem p;
    p.message = std::move(message);
    p.help = std::move(help);
    p.lrm = std::move(lrm);
    p.rule = "undeclared";
    p.level = level;
    p.start = a, p.end = b;
    return p;
}

// An unscaled view, 800 wide. The result describes the document as it is now, so a test that folds
// code has to call this again.
EditorGeometry geometry(Document& d, float height = 600) {
    return editor_geometry(d, 16, 8, Rect{0, 0, 800, height}, 1, false);
}

// The polylines a row's underlines draw, as (x0, x1).
std::vector<std::pair<float, float>> underline_spans(const RecordingPainter& p) {
    std::vector<std::pair<float, float>> out;
    for (const PaintOp& op : p.ops())
        if (op.kind == PaintOp::Kind::Polyline) {
            // Takes the ends of each wave and ignores its height. A polyline without points would
            // break front() and back(), so the painter must have recorded at least one.
            auto pts = p.points(op);
            out.emplace_back(pts.front().x, pts.back().x);
        }
    return out;
}

TEST(Diagnostics, UnderlinesFollowTheProblemsRange) {
    Document d = doc_of_lines(14);
    d.problems = {problem({9, 4}, {11, 2})};
    EditorGeometry g = geometry(d);
    auto x = [&](uint64_t line, uint64_t col) { return column_x(d, g, line, col); };
    const std::pair<uint64_t, std::vector<std::pair<float, float>>> rows[] = {
        {8, {}}, {9, {{x(9, 4), x(9, 20)}}}, {10, {{x(10, 0), x(10, 20)}}}, {11, {{x(11, 0), x(11, 2)}}}, {12, {}}};
    for (const auto& [line, want] : rows) {
        RecordingPainter p;
        draw_problem_underlines(p, d, g, line, 100, kColors);
        // Compared exactly, without a tolerance: the wave has to begin and end on the very values
        // column_x gives for those columns.
        EXPECT_EQ(underline_spans(p), want) << "line " << line;
    }
    // An empty problem at a line's end is one character wide.
    d.problems = {problem({3, 20}, {3, 20}, DiagLevel::Warning)};
    RecordingPainter p;
    draw_problem_underlines(p, d, g, 3, 100, kColors);
    ASSERT_EQ(underline_spans(p).size(), 1u);
    EXPECT_FLOAT_EQ(underline_spans(p)[0].second - underline_spans(p)[0].first, g.char_width);
    EXPECT_EQ(p.ops()[0].color, kColors.warning);
    EXPECT_FLOAT_EQ(p.ops()[0].thickness, 1);
}

TEST(Diagnostics, TheWavesPoints) {
    const float b = 50;
    // Steps fall at 10, 12.5, 15 and 17.5. The next would be 20, which is no longer below x1, so
    // the closing point on the baseline takes its place.
    std::vector<Vec2> pts = underline_points(10, 20, b, 1);
    // Every 2.5 points while x < x1, alternating b - 1.5 and b + 1, ending at (x1, b).
    std::vector<Vec2> want{{10, b - 1.5f}, {12.5f, b + 1}, {15, b - 1.5f}, {17.5f, b + 1}, {20, b}};
    EXPECT_EQ(pts, want);
    // In drawing units of a scaled window.
    pts = underline_points(0, 6, b, 2);
    // Unit 2 doubles the step to 5 and the offsets to 3 and 2. Only 0 and 5 lie below 6, so the
    // last stretch is a short one of width 1.
    EXPECT_EQ(pts, (std::vector<Vec2>{{0, b - 3}, {5, b + 2}, {6, b}}));
}

TEST(Diagnostics, GutterDotsAndScrollbarMarks) {
    Document d = doc_of_lines(200);
    d.problems = {problem({5, 1}, {5, 2}, DiagLevel::Warning), problem({5, 3}, {5, 4}, DiagLevel::Error),
                  problem({6, 0}, {6, 1}, DiagLevel::Warning), problem({199, 0}, {199, 1}, DiagLevel::Warning)};
    EditorGeometry g = geometry(d);
    // Draws one line's dot into a fresh painter with the row's top at y 200, so each check sees
    // that line's operations alone.
    auto dot = [&](uint64_t line) {
        RecordingPainter p;
        draw_problem_dot(p, d, g, line, 200, kColors);
        return p;
    };
    // A warning and an error on one line: one filled disc in the error colour, radius 3.5 at
    // gutter left + 7 (times the unit in a scaled window), mid-row.
    auto expect_disc = [](const RecordingPainter& p, Vec2 centre, float radius) {
        // A failed ASSERT leaves only this lambda. The caller goes on and still reads ops()[0] for
        // the colour.
        ASSERT_EQ(p.ops().size(), 1u);
        EXPECT_EQ(p.ops()[0].kind, PaintOp::Kind::Polygon);
        auto pts = p.points(p.ops()[0]);
        ASSERT_GE(pts.size(), 12u);
        Vec2 c{0, 0};
        // The mean of the corners is the centre only when they are spread evenly, so a lopsided
        // disc fails here even if each point has the right radius.
        for (Vec2 v : pts) c.x += v.x / float(pts.size()), c.y += v.y / float(pts.size());
        EXPECT_NEAR(c.x, centre.x, 1e-3);
        EXPECT_NEAR(c.y, centre.y, 1e-3);
        float area = 0;
        for (size_t i = 0; i < pts.size(); ++i) {
            EXPECT_NEAR(std::hypot(pts[i].x - centre.x, pts[i].y - centre.y), radius, 1e-3) << "point " << i;
            const Vec2 a = pts[i], b = pts[(i + 1) % pts.size()];
            // Shoelace sum, whose sign depends on the direction the points run. The check below
            // takes the absolute value, so either direction passes. A regular polygon of 12 points
            // covers 3 r² of about 3.14 r², 4.5% too little, so the 3% bound asks for a rounder
            // disc than the point count above does.
            area += (a.x * b.y - b.x * a.y) / 2;
        }
        // Evenly spaced round the circle: the area is within 3% of the disc's.
        EXPECT_NEAR(std::abs(area), 3.14159265f * radius * radius, 0.03f * 3.14159265f * radius * radius);
    };
    RecordingPainter p5 = dot(5);
    expect_disc(p5, {g.gutter.left + 7, 200 + g.row_height / 2}, 3.5f);
    EXPECT_EQ(p5.ops()[0].color, kColors.error);
    // Font sizes, window and unit are all doubled, so the expected offset grows from 7 to 14 and
    // the radius from 3.5 to 7.
    EditorGeometry g2 = editor_geometry(d, 32, 16, Rect{0, 0, 1600, 1200}, 2, false);
    RecordingPainter scaled;
    draw_problem_dot(scaled, d, g2, 5, 400, kColors);
    expect_disc(scaled, {g2.gutter.left + 14, 400 + g2.row_height / 2}, 7);
    EXPECT_EQ(dot(6).ops()[0].color, kColors.warning);
    EXPECT_TRUE(dot(7).ops().empty());

    // The last display row's mark lies at the track's bottom.
    RecordingPainter marks;
    draw_scrollbar_marks(marks, d, g, kColors);
    ASSERT_EQ(marks.ops().size(), 4u);
    auto last = marks.points(marks.ops()[3]);
    EXPECT_NEAR(last[0].y, g.vscroll.top + g.vscroll.height() * 199 / 200, 1e-3);
    EXPECT_NEAR(last[1].y, last[0].y + 2, 1e-3);
    EXPECT_NEAR(last[1].y, g.vscroll.bottom, g.vscroll.height() / 200 + 2);
    EXPECT_FLOAT_EQ(last[0].x, g.vscroll.left + 2);
    EXPECT_FLOAT_EQ(last[1].x, g.vscroll.left + 10);

    // A problem in folded code marks the fold's row.
    d.folds.ranges = {{4, 10}};
    toggle_fold(d, 4);
    // Folding changes display_rows, which scales the marks, so the old geometry would put them at
    // the wrong height.
    g = geometry(d);
    RecordingPainter folded;
    draw_scrollbar_marks(folded, d, g, kColors);
    float fold_row_y = g.vscroll.top + g.vscroll.height() * 4 / float(g.display_rows);
    EXPECT_NEAR(folded.points(folded.ops()[0])[0].y, fold_row_y, 1e-3);
    EXPECT_NEAR(folded.points(folded.ops()[2])[0].y, fold_row_y, 1e-3);
}

TEST(Diagnostics, TheProblemsUnderThePointer) {
    Document d = doc_of_lines(20);
    d.problems = {problem({2, 4}, {4, 2}, DiagLevel::Error, "first", "check the spelling", "12.3"),
                  problem({3, 0}, {3, 9}, DiagLevel::Warning, "second"),
                  problem({6, 20}, {6, 20}, DiagLevel::Warning, "at the end")};
    EditorGeometry g = geometry(d);
    // Points one unit into the character at mid-row, away from the borders between cells. The row
    // is computed straight from the line number, which holds only without folds or scrolling.
    auto at = [&](uint64_t line, uint64_t col) {
        float y = g.text.top + float(line) * g.row_height + g.row_height / 2;
        return problems_under_pointer(d, g, column_x(d, g, line, col) + 1, y);
    };
    // Both ranges cover this place. The result holds indices into d.problems, in list order.
    EXPECT_EQ(at(3, 5), (std::vector<size_t>{0, 1}));
    EXPECT_EQ(at(2, 2), (std::vector<size_t>{}));
    // An empty range still has to be reachable, so the one character after the line's end counts
    // as a hit, the same width its underline has.
    EXPECT_EQ(at(6, 20), (std::vector<size_t>{2}));
    EXPECT_EQ(at(7, 0), (std::vector<size_t>{}));
    // On the gutter: the problems that start on the line only.
    auto gutter = [&](uint64_t line) {
        return problems_under_pointer(d, g, g.gutter.left + 3, g.text.top + float(line) * g.row_height + 2);
    };
    EXPECT_EQ(gutter(2), (std::vector<size_t>{0}));
    EXPECT_EQ(gutter(4), (std::vector<size_t>{}));

    std::vector<TooltipLabel> labels = diagnostic_tooltip_labels({0, 1}, d.problems);
    std::vector<std::string> texts;
    // Writes the separator flag into the text, so one comparison covers wording, order and
    // separators. A separator comes before the second problem but not before the first, and a
    // problem without help or LRM adds no label for them.
    for (const TooltipLabel& l : labels) texts.push_back(fmt::format("{}{}", l.separator_before ? "--- " : "", l.text));
    EXPECT_EQ(texts, (std::vector<std::string>{"error[undeclared]: first", "help: check the spelling", "LRM 12.3",
                                               "--- warning[undeclared]: second"}));
    d.problems.clear();
    EXPECT_TRUE(at(3, 5).empty());
}

}  // namespace
}  // namespace vexa::gui
