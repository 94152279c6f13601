/*
 * Picks the rows the minimap shows, paints them as small bars with the visible part marked over
 * them, and builds and paints the status line. minimap_window is the shared base: draw_minimap
 * places its rows by it and minimap_scroll_at inverts that placing, so a change to the row pitch
 * of two units concerns all three. The status texts are built apart from painting;
 * draw_status_line only places them.
 */
#include "gui/editor/minimap.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "gui/editor/block.h"
#include "vhdl-syntax/diag.h"
#include "gui/editor/fold.h"
#include "gui/editor/highlight.h"
#include "gui/editor/paint.h"
#include "gui/editor/view.h"
#include "gui/look/fonts.h"
#include "gui/look/icons.h"
#include "gui/look/theme.h"
#include "gui/look/units.h"
#include "gui/toolkit/hooks.h"
#include "gui/unicode.h"

namespace vexa::gui {

// When all rows fit, the window is the whole document; otherwise it slides in proportion to the
// scroll position. With room for 100 of 300 rows of height 20, a scroll of 2990 is half of 299 *
// 20, so the window starts at floor(0.5 * 200) = row 100. The clamp keeps first + fit within the
// row count.
MinimapWindow minimap_window(const Document& d, const EditorGeometry& g) {
    uint64_t rows = g.display_rows;
    uint64_t fit = uint64_t(std::max(0.f, std::floor(g.minimap.height() / (2 * g.unit))));
    if (rows <= fit) return {0, rows};
    double f = double(d.view.scroll_y) / std::max(double(rows - 1) * g.row_height, 1.0);
    f = std::clamp(f, 0.0, 1.0);
    return {uint64_t(std::floor(f * double(rows - fit))), fit};
}

// With unit 1 and a window starting at row 100, a point 50 below the top is row 125, which at row
// height 20 lies at 2500; a text area 600 high then gives 2200. The result is not clamped and is
// negative near the start of the document.
float minimap_scroll_at(const Document& d, const EditorGeometry& g, float y) {
    MinimapWindow w = minimap_window(d, g);
    return ((y - g.minimap.top) / g.unit * 0.5f + float(w.first)) * g.row_height - g.text.height() * 0.5f;
}

std::string status_left_text(const Document& d) {
    const ViewState& v = d.view;
    const Cursor& p = v.cursors.main();
    uint64_t tw = std::max<uint64_t>(v.tab_width, 1);
    // The column counts tabs at their displayed width, so it can exceed the byte offset in the
    // line.
    std::string out = fmt::format("Ln {}, Col {}", p.head.line + 1, display_column(d.lines[p.head.line], p.head.column, tw) + 1);
    if (block_is_current(d)) {
        const BlockRect& r = v.block->rect;
        uint64_t lines = (r.anchor_line > r.head_line ? r.anchor_line - r.head_line : r.head_line - r.anchor_line) + 1;
        uint64_t cols = r.anchor_column > r.head_column ? r.anchor_column - r.head_column : r.head_column - r.anchor_column;
        out += fmt::format("  \u00b7  Block: {} lines \u00d7 {} columns", lines, cols);
    } else if (v.cursors.cursors.size() == 1 && !p.empty()) {
        std::string t = text_between(d.lines, p.start(), p.end());
        uint64_t n = 0;
        // decode_utf8 moves i past one character, so n counts characters and not bytes.
        for (size_t i = 0; i < t.size();) {
            decode_utf8(t, i);
            ++n;
        }
        out += fmt::format("  \u00b7  {} selected", n);
    } else if (v.cursors.cursors.size() >= 2) {
        out += fmt::format("  \u00b7  {} cursors", v.cursors.cursors.size());
    }
    size_t errors = 0;
    for (const Problem& p : d.problems) errors += p.level == syntax::DiagLevel::Error;
    out += fmt::format("  \u00b7  {} {}  {} {}", icon_text(0xF0084), errors, icon_text(0xF0193),
                       d.problems.size() - errors);
    return out;
}

std::string status_right_text(const Document& d) {
    std::string out;
    if (d.read_only) out += "Read-only  \u00b7  ";
    out += d.indentation.tabs ? std::string("Tabs") : fmt::format("Spaces: {}", d.indentation.width);
    // Indexed by the value of d.encoding: the order must follow that enum, and a new encoding
    // needs an entry here.
    static constexpr std::string_view kEncodings[] = {"UTF-8", "UTF-8 with BOM", "ISO 8859-1"};
    out += fmt::format("  \u00b7  {}  \u00b7  {}  \u00b7  {}", kEncodings[size_t(d.encoding)],
                       d.line_ending == LineEnding::Crlf ? "CRLF" : "LF", d.is_vhdl ? "VHDL" : "Text");
    return out;
}

namespace {

using ui::pal;

using paint::rgb;
using paint::syntax_table;
constexpr auto scaled = paint::translucent;

}  // namespace

void draw_minimap(Document& d, const EditorGeometry& g, bool hovered) {
    const Rect& m = g.minimap;
    ImDrawList* dl = ImGui::GetWindowDrawList();
    float u = g.unit;
    dl->AddRectFilled(ImVec2(m.left, m.top), ImVec2(m.right, m.bottom), pal(Pal::Field));
    dl->AddLine(ImVec2(m.left, m.top), ImVec2(m.left, m.bottom), pal(Pal::Border), u);
    MinimapWindow w = minimap_window(d, g);
    uint64_t tw = std::max<uint64_t>(d.view.tab_width, 1);
    // The columns that fit between margins of four units: a width of 100 with unit 1 leaves 92.
    uint64_t cut = uint64_t(std::max(0.f, std::floor(m.width() / u - 8)));
    uint32_t table = syntax_table();
    ImU32 plain = scaled(pal(Pal::Text), 0.7f);
    dl->PushClipRect(ImVec2(m.left, m.top), ImVec2(m.right, m.bottom), true);
    uint64_t count = std::min(g.display_rows - w.first, w.fit);
    for (uint64_t i = 0; i < count; ++i) {
        uint64_t line = line_at_display_row(d.folds, w.first + i);
        const std::string& s = d.lines[line];
        float y = m.top + 2 * u * float(i);
        auto bar = [&](uint64_t a, uint64_t b, ImU32 c) {
            uint64_t c0 = display_column(s, a, tw), c1 = std::min(display_column(s, b, tw), cut);
            if (c0 < c1)
                dl->AddRectFilled(ImVec2(m.left + 4 * u + float(c0) * u, y), ImVec2(m.left + 4 * u + float(c1) * u, y + 1.5f * u), c);
        };
        if (s.empty()) continue;
        if (d.is_vhdl) {
            // A line for which no spans come back stays blank in this frame.
            SpanList spans = highlighted_line(d, line);
            if (!spans) continue;
            for (const HighlightSpan& h : *spans) {
                // Ending the loop here, instead of skipping one span, relies on spans ordered by
                // their start.
                if (h.start >= s.size() || display_column(s, h.start, tw) >= cut) break;
                ImU32 c = h.cls == HighlightClass::Plain || h.cls == HighlightClass::Delimiter
                              ? plain
                              : scaled(rgb(syntax_rgb(table, h.cls)), 0.7f);
                bar(h.start, h.end, c);
            }
        } else {
            // Without highlighting, each run of non-blank characters becomes a bar: "ab  cd" gives
            // bytes 0 to 2 and 4 to 6.
            size_t i2 = 0;
            while (i2 < s.size()) {
                size_t p = i2;
                if (is_white_space(decode_utf8(s, p))) {
                    i2 = p;
                    continue;
                }
                size_t start = i2;
                while (i2 < s.size()) {
                    size_t q = i2;
                    if (is_white_space(decode_utf8(s, q))) break;
                    i2 = q;
                }
                if (display_column(s, start, tw) >= cut) break;
                bar(start, i2, plain);
            }
        }
    }
    // Keeps the fraction of the scroll position, so the marker moves smoothly between rows;
    // painted last, it lies over the bars.
    float top = m.top + 2 * u * (d.view.scroll_y / g.row_height - float(w.first));
    float h = 2 * u * (g.text.height() / g.row_height);
    dl->AddRectFilled(ImVec2(m.left + u, top), ImVec2(m.right, top + h), scaled(pal(Pal::Text), hovered ? 0.12f : 0.07f));
    dl->PopClipRect();
}

void draw_status_line(const Document& d, float left, float top, float right, float bottom) {
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->AddRectFilled(ImVec2(left, top), ImVec2(right, bottom), pal(Pal::Panel));
    dl->AddLine(ImVec2(left, top), ImVec2(right, top), pal(Pal::Border), ui::pt(1));
    ImFont* font = fonts().body ? fonts().body : ImGui::GetFont();
    float size = ui::pt(12);
    std::string l = status_left_text(d), r = status_right_text(d);
    capture_text(l);
    capture_text(r);
    float y = (top + bottom - size) / 2;
    ImU32 muted = pal(Pal::Muted);
    dl->AddText(font, size, ImVec2(left + ui::pt(10), y), muted, l.c_str());
    float w = font->CalcTextSizeA(size, FLT_MAX, 0, r.c_str()).x;
    dl->AddText(font, size, ImVec2(right - ui::pt(10) - w, y), muted, r.c_str());
}

}  // namespace vexa::gui
