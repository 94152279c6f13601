/*
 * Computes where the parts of the editor lie, converts between pixels, display rows, lines and
 * columns, and turns pointer input into selections and scrolling. An EditorGeometry is built first
 * and then passed to the other functions, so it must match the current text, folds and area.
 * view_press records in v.drag what was grabbed, view_drag continues from that record and
 * view_release ends it. Presses, drags and the wheel may leave the scroll offsets out of range;
 * settle_scroll serves pending scroll requests and then brings the offsets back within their
 * limits.
 */
#include "gui/editor/view.h"

#include <algorithm>
#include <cmath>

#include "gui/editor/block.h"
#include "gui/editor/cursor.h"
#include "gui/editor/edit.h"
#include "gui/editor/fold.h"
#include "gui/editor/minimap.h"

namespace vexa::gui {

namespace {

uint64_t digits_of(uint64_t n) {
    uint64_t d = 1;
    while (n >= 10) {
        n /= 10;
        ++d;
    }
    return d;
}

// A pointer above the text gives row 0 and one below the last row gives that last row. The
// subtraction relies on display_rows being at least 1.
uint64_t row_under(const Document& d, const EditorGeometry& g, float y) {
    double r = std::floor((double(y) - g.text.top + d.view.scroll_y) / g.row_height);
    if (r < 0) return 0;
    return std::min<uint64_t>(uint64_t(r), g.display_rows - 1);
}

// Kind 0 is the bare position, 1 the word and 2 the whole line. A line's range runs to the start
// of the next line and so includes the line break; the last line ends at the end of the text.
// Where no word is found, the position itself is used.
std::pair<TextPos, TextPos> click_range(const Document& d, TextPos p, uint8_t kind) {
    if (kind == 1)
        if (auto w = word_bounds(d.lines, p)) return *w;
    if (kind == 2) {
        TextPos e = p.line + 1 < d.lines.size() ? TextPos{p.line + 1, 0} : end_of_text(d.lines);
        return {{p.line, 0}, e};
    }
    return {p, p};
}

}  // namespace

float EditorGeometry::text_origin_x() const { return text.left + 6 * unit; }

EditorGeometry editor_geometry(Document& d, float font_row_height, float space_advance, Rect area, float unit,
                               bool minimap) {
    EditorGeometry g;
    g.unit = unit;
    g.row_height = std::max(4 * unit, std::round(font_row_height * 1.3f));
    g.char_width = std::max(unit, space_advance);
    // At least three digits are reserved, so the gutter keeps its width until the document reaches
    // 1000 lines.
    uint64_t digits = std::max<uint64_t>(3, digits_of(d.lines.size()));
    float gutter_w = float(digits) * g.char_width + 12 * unit + 22 * unit;
    float text_right = area.right - 12 * unit;
    g.vscroll = {area.right - 12 * unit, area.top, area.right, area.bottom};
    if (minimap && area.width() > 420 * unit) {
        g.minimap_shown = true;
        g.minimap = {text_right - 90 * unit, area.top, text_right, area.bottom};
        text_right -= 90 * unit;
    }
    // The scan over the whole text runs only while longest_line is empty; a change to the text or
    // the tab width has to clear or update it. It must be filled before content_width is called
    // below, which would otherwise count the longest line as 0.
    if (!d.view.longest_line) {
        uint64_t w = 0;
        for (const std::string& l : d.lines) w = std::max(w, display_column(l, l.size(), d.view.tab_width));
        d.view.longest_line = w;
    }
    float bottom = area.bottom;
    float text_w = text_right - (area.left + gutter_w);
    // The horizontal bar takes its height from both gutter and text, so that their rows stay
    // aligned, while the vertical bar keeps the full height.
    if (text_w < content_width(d, g)) {
        g.hscroll_shown = true;
        g.hscroll = {area.left, area.bottom - 12 * unit, text_right, area.bottom};
        bottom -= 12 * unit;
    }
    g.gutter = {area.left, area.top, area.left + gutter_w, bottom};
    g.text = {area.left + gutter_w, area.top, text_right, bottom};
    g.display_rows = display_row_count(d);
    return g;
}

float content_width(const Document& d, const EditorGeometry& g) {
    return 4 * g.char_width + float(d.view.longest_line.value_or(0)) * g.char_width + 6 * g.unit;
}

float scroll_range_y(const Document& d, const EditorGeometry& g) {
    (void)d;
    // The range ends with the last row at the top of the view, not at the bottom, so one can
    // scroll past the end of the text.
    return float(g.display_rows - 1) * g.row_height;
}

std::vector<std::pair<uint64_t, uint64_t>> visible_row_range(const Document& d, const EditorGeometry& g) {
    std::vector<std::pair<uint64_t, uint64_t>> out;
    double first_d = std::floor(double(d.view.scroll_y) / g.row_height);
    uint64_t first = first_d < 0 ? 0 : uint64_t(first_d);
    uint64_t count = uint64_t(std::ceil(double(g.text.height()) / g.row_height));
    // The extra row covers a view that starts in the middle of a row. With rows of 20, a height of
    // 100 and a scroll of 30, first is 1 and count is 5, giving rows 1 to 6, of which the first
    // and last are partly visible.
    uint64_t end = std::min<uint64_t>(g.display_rows, first + count + 1);
    for (uint64_t r = first; r < end; ++r) out.emplace_back(r, line_at_display_row(d.folds, r));
    return out;
}

std::pair<uint64_t, uint64_t> row_at_pointer(const Document& d, const EditorGeometry& g, float x, float y) {
    uint64_t line = line_at_display_row(d.folds, row_under(d, g, y));
    // Rounds to the nearest column boundary, so a press on the right half of a character lands
    // after it. The column is not limited to the line's width, which lets a block drag reach past
    // the end of a line; position_at_pointer applies that limit.
    double c = std::round((double(x) - (g.text_origin_x() - d.view.scroll_x)) / g.char_width);
    return {line, c < 0 ? 0 : uint64_t(c)};
}

TextPos position_at_pointer(const Document& d, const EditorGeometry& g, float x, float y) {
    auto [line, col] = row_at_pointer(d, g, x, y);
    const std::string& l = d.lines[line];
    uint64_t width = display_column(l, l.size(), d.view.tab_width);
    return {line, byte_column(l, std::min(col, width), d.view.tab_width)};
}

namespace {

constexpr uint64_t kLongLine = 8192;
// About 1024 columns, a multiple of the tab width.
uint64_t index_step(uint64_t tab_width) { return (1024 + tab_width - 1) / tab_width * tab_width; }

// Lets columns in very long lines be found without walking from the start: entry k is the byte
// offset at which display column k * step begins. Lines under kLongLine bytes give null, and
// callers then measure from the beginning. The result points into d.long_lines, so it should not
// be kept across a later call that may build another index.
const std::vector<uint64_t>* long_line_index(const Document& d, uint64_t line) {
    const std::string& s = d.lines[line];
    if (s.size() < kLongLine) return nullptr;
    uint64_t tw = std::max<uint64_t>(d.view.tab_width, 1);
    for (auto& e : d.long_lines)
        if (e.line == line && e.revision == d.revision && e.tab_width == tw) return &e.bytes;
    if (d.long_lines.size() >= 8) d.long_lines.erase(d.long_lines.begin());
    Document::LongLineIndex e{line, d.revision, tw, {0}};
    uint64_t step = index_step(tw);
    uint64_t col = 0;
    size_t i = 0;
    while (i < s.size()) {
        uint64_t next;
        if (s[i] == '\t') {
            next = tw * (col / tw + 1);
            ++i;
        } else {
            unsigned char c = static_cast<unsigned char>(s[i]);
            // The first byte of a UTF-8 sequence tells its length; whatever the length, the
            // character counts as one column.
            i += c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            next = col + 1;
        }
        // Steps are tab stops, so every step's column starts a character.
        if (next == step * e.bytes.size()) e.bytes.push_back(i);
        col = next;
    }
    d.long_lines.push_back(std::move(e));
    return &d.long_lines.back().bytes;
}

}  // namespace

ColumnStart column_start_at_display(const Document& d, uint64_t line, uint64_t display_col) {
    const std::vector<uint64_t>* idx = long_line_index(d, line);
    if (!idx) return {0, 0};
    uint64_t step = index_step(std::max<uint64_t>(d.view.tab_width, 1));
    // Picks the last indexed point at or before the column. With a step of 1024, column 3000 gives
    // k = 2 and a start column of 2048, from which the caller has 952 columns left to cover.
    uint64_t k = std::min<uint64_t>(display_col / step, idx->size() - 1);
    return {(*idx)[k], k * step};
}

uint64_t display_column_of(const Document& d, uint64_t line, uint64_t byte) {
    const std::string& s = d.lines[line];
    const std::vector<uint64_t>* idx = long_line_index(d, line);
    if (!idx) return display_column(s, byte, d.view.tab_width);
    // The first entry is 0, so upper_bound never returns the beginning and the subtraction cannot
    // wrap.
    uint64_t k = uint64_t(std::upper_bound(idx->begin(), idx->end(), byte) - idx->begin()) - 1;
    uint64_t from = (*idx)[k];
    // Measuring from the middle of the line is correct because the indexed column is a tab stop,
    // so tabs after it expand as they would from column 0. For plain ASCII without tabs and a step
    // of 1024, byte 5000 gives 4 * 1024 + 904 = 5000.
    return k * index_step(std::max<uint64_t>(d.view.tab_width, 1)) +
           display_column(std::string_view(s).substr(from), byte - from, d.view.tab_width);
}

float column_x(const Document& d, const EditorGeometry& g, uint64_t line, uint64_t column) {
    return g.text_origin_x() - d.view.scroll_x + float(display_column_of(d, line, column)) * g.char_width;
}

// Handles a press by region: text, gutter, minimap, then scroll bars. Presses in the text and on
// gutter lines return true; toggling a fold, the minimap, the bars and a press outside all regions
// return false.
bool view_press(Document& d, const EditorGeometry& g, const PointerPress& p) {
    ViewState& v = d.view;
    CursorSet& cs = v.cursors;
    if (g.text.contains(p.x, p.y)) {
        LastClick& lc = v.last_click;
        float dist = std::hypot(p.x - lc.x, p.y - lc.y);
        // A press soon after the previous one and close to it raises the count, which cycles 1, 2,
        // 3, 1. It has to be compared before the stored time and place are overwritten.
        lc.count = (p.time - lc.time < 0.45 && dist < 6 * g.unit) ? (lc.count % 3) + 1 : 1;
        lc.time = p.time;
        lc.x = p.x;
        lc.y = p.y;
        uint8_t kind = uint8_t(lc.count - 1);
        TextPos at = position_at_pointer(d, g, p.x, p.y);
        auto [s, e] = click_range(d, at, kind);
        DragState drag;
        drag.kind = DragKind::Text;
        drag.click_kind = kind;
        drag.anchor_start = s;
        drag.anchor_end = e;
        if (p.shift && kind == 0 && !cs.cursors.empty()) {
            TextPos a = cs.main().anchor;
            cs.cursors.assign(1, Cursor{std::nullopt, a, at});
            cs.primary = 0;
            // The drag continues from the old anchor and not from the pressed place, so moving on
            // after a Shift press keeps extending the same selection.
            drag.anchor_start = drag.anchor_end = a;
        } else if (p.alt) {
            cs.cursors.push_back(Cursor{std::nullopt, s, e});
            cs.primary = cs.cursors.size() - 1;
            normalize_cursors(cs);
            drag.add_cursor = true;
            // A single Alt press adds a caret and also prepares a block; view_drag makes the block
            // only once the pointer reaches another cell.
            if (kind == 0) {
                auto [line, col] = row_at_pointer(d, g, p.x, p.y);
                drag.kind = DragKind::Block;
                drag.block_line = line;
                drag.block_column = col;
            }
        } else {
            cs.cursors.assign(1, Cursor{std::nullopt, s, e});
            cs.primary = 0;
        }
        v.drag = drag;
        seal_top(d);
        return true;
    }
    if (g.gutter.contains(p.x, p.y)) {
        double r = std::floor((double(p.y) - g.text.top + v.scroll_y) / g.row_height);
        // Unlike row_under, this does not limit the row, so a press below the last row selects
        // nothing.
        if (r < 0 || uint64_t(r) >= g.display_rows) return true;
        uint64_t line = line_at_display_row(d.folds, uint64_t(r));
        // The ranges are sorted by start line, so the first pair not below (line, 0) is the fold
        // starting here, if there is one.
        auto fold = std::lower_bound(d.folds.ranges.begin(), d.folds.ranges.end(), std::pair<uint64_t, uint64_t>(line, 0));
        bool starts = fold != d.folds.ranges.end() && fold->first == line;
        if (starts && p.x >= g.gutter.right - 20 * g.unit) {
            toggle_fold(d, line);
            return false;
        }
        select_lines(d, line, line, p.alt);
        v.drag = DragState{};
        v.drag.kind = DragKind::GutterLines;
        v.drag.gutter_line = line;
        return true;
    }
    if (g.minimap_shown && g.minimap.contains(p.x, p.y)) {
        v.drag = DragState{};
        v.drag.kind = DragKind::Minimap;
        v.scroll_y = minimap_scroll_at(d, g, p.y);
        return false;
    }
    if (g.vscroll.contains(p.x, p.y) || (g.hscroll_shown && g.hscroll.contains(p.x, p.y))) {
        bool vertical = g.vscroll.contains(p.x, p.y);
        float track = vertical ? g.vscroll.height() : g.hscroll.width();
        float range = vertical ? scroll_range_y(d, g) : std::max(0.f, content_width(d, g) - g.text.width());
        float visible = vertical ? g.text.height() : g.text.width();
        // The thumb takes the visible share of the track, but at least 20 units where the track
        // allows. With a track and view of 400 and a range of 1600, len is 80, and an offset of
        // 800 puts the thumb at 320 * 800 / 1600 = 160.
        float len = std::clamp(track * visible / std::max(visible + range, 1.f), std::min(track, 20 * g.unit), track);
        float offset = vertical ? v.scroll_y : v.scroll_x;
        float start = (vertical ? g.vscroll.top : g.hscroll.left) + (range > 0 ? (track - len) * offset / range : 0);
        float at = vertical ? p.y : p.x;
        v.drag = DragState{};
        v.drag.kind = vertical ? DragKind::VerticalThumb : DragKind::HorizontalThumb;
        // A press on the thumb keeps the point where it was gripped; elsewhere on the track the
        // thumb's middle is taken, so it jumps to the pointer at the next drag.
        v.drag.grab = at >= start && at < start + len ? at - start : len / 2;
        return false;
    }
    return false;
}

// Returns true while a text or block drag is held above or below the text. Each such call scrolls
// by the overshoot, at most four rows, so the scrolling goes on only as long as calls keep coming.
bool view_drag(Document& d, const EditorGeometry& g, float x, float y) {
    ViewState& v = d.view;
    DragState& dr = v.drag;
    bool more = false;
    auto edge_scroll = [&] {
        if (y < g.text.top) {
            v.scroll_y -= std::min(g.text.top - y, 4 * g.row_height);
            more = true;
        } else if (y > g.text.bottom) {
            v.scroll_y += std::min(y - g.text.bottom, 4 * g.row_height);
            more = true;
        }
    };
    switch (dr.kind) {
    case DragKind::Text: {
        edge_scroll();
        TextPos at = position_at_pointer(d, g, x, y);
        auto [ps, pe] = click_range(d, at, dr.click_kind);
        Cursor c;
        // The range first clicked stays selected in both directions. After a double click on a
        // word at columns 4 to 8, dragging back to a word at 0 to 3 selects from 8 to 0, and
        // dragging on to one at 9 to 12 selects 4 to 12.
        if (ps < dr.anchor_start)
            c = Cursor{std::nullopt, dr.anchor_end, ps};
        else
            c = Cursor{std::nullopt, dr.anchor_start, std::max(dr.anchor_end, pe)};
        CursorSet& cs = v.cursors;
        if (dr.add_cursor) {
            cs.main() = c;
            normalize_cursors(cs);
        } else {
            cs.cursors.assign(1, c);
            cs.primary = 0;
        }
        break;
    }
    case DragKind::Block: {
        edge_scroll();
        auto [line, col] = row_at_pointer(d, g, x, y);
        // Once block_made is set, returning to the starting cell still updates the block instead
        // of being ignored.
        if (!dr.block_made && line == dr.block_line && col == dr.block_column) break;
        dr.block_made = true;
        set_cursors(d, BlockRect{dr.block_line, dr.block_column, line, col});
        break;
    }
    case DragKind::GutterLines: {
        uint64_t line = line_at_display_row(d.folds, row_under(d, g, y));
        select_lines(d, dr.gutter_line, line, false);
        break;
    }
    case DragKind::Minimap: v.scroll_y = minimap_scroll_at(d, g, y); break;
    case DragKind::VerticalThumb:
    case DragKind::HorizontalThumb: {
        bool vertical = dr.kind == DragKind::VerticalThumb;
        float track = vertical ? g.vscroll.height() : g.hscroll.width();
        float range = vertical ? scroll_range_y(d, g) : std::max(0.f, content_width(d, g) - g.text.width());
        float visible = vertical ? g.text.height() : g.text.width();
        float len = std::clamp(track * visible / std::max(visible + range, 1.f), std::min(track, 20 * g.unit), track);
        float top = vertical ? g.vscroll.top : g.hscroll.left;
        float at = vertical ? y : x;
        // Inverts the thumb placement in view_press. With a track of 400 starting at 0, len 80,
        // range 1600 and grab 40, a pointer at 240 gives 1600 * 200 / 320 = 1000. A thumb that
        // fills the track has no way to move, and skipping it avoids a division by zero.
        if (track - len > 0) (vertical ? v.scroll_y : v.scroll_x) = range * (at - dr.grab - top) / (track - len);
        break;
    }
    default: break;
    }
    return more;
}

void view_release(Document& d) { d.view.drag.kind = DragKind::None; }

void view_wheel(Document& d, const EditorGeometry& g, float dx, float dy) {
    d.view.scroll_y -= dy * 3 * g.row_height;
    d.view.scroll_x -= dx * 3 * g.char_width;
}

// Call this after the frame's input, with current geometry. It also stores visible_rows, from
// which the page keys take their step.
void settle_scroll(Document& d, const EditorGeometry& g) {
    ViewState& v = d.view;
    float h = g.text.height();
    v.visible_rows = h > 0 ? uint64_t(std::floor(h / g.row_height)) : 0;
    if (v.scroll_request != ScrollRequest::None && !v.cursors.cursors.empty()) {
        const Cursor& p = v.cursors.main();
        float top = float(display_row_of_line(d.folds, p.head.line)) * g.row_height;
        float bottom = top + g.row_height;
        float margin = std::min(h / 3, 2 * g.row_height);
        bool inside = top >= v.scroll_y && bottom <= v.scroll_y + h;
        // Centring applies only when the caret's row is not fully in view; otherwise the request
        // is treated as a plain reveal.
        if (v.scroll_request == ScrollRequest::Centre && !inside) {
            v.scroll_y = top + g.row_height / 2 - h / 2;
        } else {
            if (top - margin < v.scroll_y) v.scroll_y = top - margin;
            // With rows of 20, a height of 200 and a scroll of 0, a caret row at 400 has a margin
            // of 40 and moves the scroll to 420 + 40 - 200 = 260.
            if (bottom + margin > v.scroll_y + h) v.scroll_y = bottom + margin - h;
        }
        // Adding the scroll and removing the origin turns the screen position back into one
        // measured from the start of the line, comparable with scroll_x.
        float x = column_x(d, g, p.head.line, p.head.column) + v.scroll_x - g.text_origin_x();
        float w = g.text.width() - 6 * g.unit;
        if (x < v.scroll_x) v.scroll_x = std::max(0.f, x - 4 * g.char_width);
        if (x + g.char_width > v.scroll_x + w) v.scroll_x = x + 4 * g.char_width - w;
        v.scroll_request = ScrollRequest::None;
    }
    // Runs with or without a request, so it also limits what the wheel, drags and page keys left
    // behind, and rounds the offsets to whole numbers.
    v.scroll_y = std::round(std::clamp(v.scroll_y, 0.f, std::max(0.f, scroll_range_y(d, g))));
    v.scroll_x = std::round(std::clamp(v.scroll_x, 0.f, std::max(0.f, content_width(d, g) - g.text.width())));
}

}  // namespace vexa::gui
