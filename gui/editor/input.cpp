/*
 * Applies a frame's input events, in order, to one document's cursors, text and scroll position.
 * handle_editor_input dispatches the events and asks for the caret to be revealed when the text or
 * the main cursor changed; handle_editor_key maps keys and modifiers to cursor moves, block
 * growth, scrolling or the editing commands. State passes from one event to the next through
 * d.view, so a later event sees the cursors an earlier one left. Scroll offsets are changed here
 * without being limited to the document.
 */
#include "gui/editor/input.h"

#include <algorithm>

#include "gui/editor/block.h"
#include "gui/editor/commands.h"
#include "gui/editor/cursor.h"
#include "gui/editor/edit.h"

namespace vexa::gui {

namespace {

uint64_t width_of(const Document& d, uint64_t line) {
    return display_column(d.lines[line], d.lines[line].size(), d.view.tab_width);
}

// Moves the head corner of the block and keeps the anchor corner. With no current block, the main
// cursor's anchor and head, converted to display columns, become the first rectangle.
void grow_block(Document& d, Key key) {
    uint64_t tw = d.view.tab_width;
    BlockRect r;
    if (block_is_current(d)) {
        r = d.view.block->rect;
    } else {
        const Cursor& p = d.view.cursors.main();
        r = {p.anchor.line, display_column(d.lines[p.anchor.line], p.anchor.column, tw), p.head.line,
             display_column(d.lines[p.head.line], p.head.column, tw)};
    }
    uint64_t last = d.lines.size() - 1;
    if (key == Key::Down) r.head_line = std::min(r.head_line + 1, last);
    if (key == Key::Up) r.head_line = r.head_line == 0 ? 0 : std::min(r.head_line - 1, last);
    if (key == Key::Left || key == Key::Right) {
        uint64_t hl = std::min(r.head_line, last);
        uint64_t c = r.head_column;
        uint64_t w = width_of(d, hl);
        uint64_t big = c;
        for (uint64_t l = std::min(r.anchor_line, hl); l <= std::min(std::max(r.anchor_line, hl), last); ++l)
            big = std::max(big, width_of(d, l));
        if (key == Key::Right && c >= w) {
            c = std::min(c + 1, big);
        } else if (key == Key::Left && c > w) {
            c = c - 1;
        } else {
            const std::string& line = d.lines[hl];
            TextPos at{hl, byte_column(line, c, tw)};
            TextPos q = key == Key::Left ? prev_position(d.lines, at) : next_position(d.lines, at);
            // Within the text the head moves by whole characters, so a tab is crossed in one step.
            // A step that would leave the line is dropped, so Left at column 0 stays put.
            if (q.line == hl) c = display_column(line, q.column, tw);
        }
        r.head_column = c;
    }
    set_cursors(d, r);
}

void horizontal(Document& d, bool left, bool ctrl, bool shift) {
    for (Cursor& c : d.view.cursors.cursors) {
        auto step = [&](TextPos p) {
            if (ctrl) return left ? prev_word_start(d.lines, p) : next_word_end(d.lines, p);
            return left ? prev_position(d.lines, p) : next_position(d.lines, p);
        };
        if (shift) {
            c.head = step(c.head);
        } else if (!c.empty() && !ctrl) {
            // Without Shift or Ctrl a selection collapses to its edge instead of stepping: with
            // columns 2 to 5 selected, Left gives 2 and not 1.
            c.anchor = c.head = left ? c.start() : c.end();
        } else {
            c.head = c.anchor = step(c.head);
        }
        c.preferred_column.reset();
    }
    normalize_cursors(d.view.cursors);
}

// Undoes one layer per press: open bars first, then the block, then the extra cursors, and last
// the selection. During a composition it does nothing.
void escape(Document& d) {
    ViewState& v = d.view;
    if (!v.ime_preedit.empty()) return;
    if (v.find_bar || v.goto_bar) {
        v.find_bar.reset();
        v.goto_bar.reset();
        return;
    }
    CursorSet& cs = v.cursors;
    if (block_is_current(d)) {
        TextPos h = cs.main().head;
        v.block.reset();
        cs.cursors.assign(1, Cursor::caret(h));
        cs.primary = 0;
        return;
    }
    if (cs.cursors.size() >= 2) {
        // Copied first, because assign may not take a reference to an element of the vector it
        // replaces.
        Cursor p = cs.main();
        cs.cursors.assign(1, p);
        cs.primary = 0;
        return;
    }
    if (!cs.cursors.empty()) cs.cursors[0] = Cursor::caret(cs.cursors[0].head);
}

}  // namespace

void handle_editor_key(Document& d, Key key, Modifiers m, float row_height, double time) {
    CursorSet& cs = d.view.cursors;
    switch (key) {
    case Key::Down:
    case Key::Up: {
        int64_t dir = key == Key::Down ? 1 : -1;
        if (m.alt && m.shift && !m.ctrl) {
            // Alt+Shift grows a block, Ctrl without Shift scrolls and leaves the cursors alone,
            // and the remaining combinations without Alt move them. Alt by itself does nothing.
            grow_block(d, key);
        } else if (m.ctrl && !m.shift) {
            d.view.scroll_y += float(dir) * row_height;
        } else if (!m.alt) {
            move_cursors_by_rows(d, dir, m.shift);
        }
        return;
    }
    case Key::Left:
    case Key::Right:
        if (!m.alt)
            horizontal(d, key == Key::Left, m.ctrl, m.shift);
        else if (m.shift && !m.ctrl)
            grow_block(d, key);
        return;
    case Key::Home:
    case Key::End:
        if (m.ctrl) {
            TextPos h = key == Key::Home ? TextPos{0, 0} : end_of_text(d.lines);
            TextPos a = m.shift ? cs.main().anchor : h;
            cs.cursors.assign(1, Cursor{std::nullopt, a, h});
            cs.primary = 0;
            return;
        }
        for (Cursor& c : cs.cursors) {
            const std::string& l = d.lines[c.head.line];
            uint64_t col;
            if (key == Key::Home) {
                uint64_t i = 0;
                while (i < l.size() && (l[i] == ' ' || l[i] == '\t')) ++i;
                // Home goes to the first character that is not a blank, or to column 0 when the
                // caret is already there. With four leading spaces, repeated presses from column 7
                // give 4, 0, 4.
                col = c.head.column != i ? i : 0;
            } else {
                col = l.size();
            }
            c.head.column = col;
            if (!m.shift) c.anchor = c.head;
            c.preferred_column.reset();
        }
        normalize_cursors(cs);
        return;
    case Key::PageDown:
    case Key::PageUp: {
        // A page is one row less than the view shows, so one row of context remains: 30 rows give
        // 29. The inner test keeps the unsigned subtraction from wrapping at 0, and the result is
        // at least 1. The scroll offset moves by the same number of rows as the cursors.
        int64_t page = int64_t(std::max<uint64_t>(d.view.visible_rows > 0 ? d.view.visible_rows - 1 : 0, 1));
        int64_t dir = key == Key::PageDown ? 1 : -1;
        move_cursors_by_rows(d, dir * page, m.shift);
        d.view.scroll_y += float(dir * page) * row_height;
        return;
    }
    case Key::A:
        if (m.ctrl) {
            cs.cursors.assign(1, Cursor{std::nullopt, TextPos{0, 0}, end_of_text(d.lines)});
            cs.primary = 0;
        }
        return;
    case Key::Z:
        if (m.ctrl) {
            if (m.shift)
                redo(d, time);
            else
                undo(d, time);
        }
        return;
    case Key::Y:
        if (m.ctrl) redo(d, time);
        return;
    case Key::Escape: escape(d); return;
    case Key::Enter:
        if (!m.ctrl) key_enter(d, time);
        return;
    case Key::Tab:
        if (m.ctrl) return;
        if (m.shift)
            key_shift_tab(d, time);
        else
            key_tab(d, time);
        return;
    case Key::Backspace: key_delete(d, true, m.ctrl, time); return;
    case Key::Delete: key_delete(d, false, m.ctrl, time); return;
    default: return;
    }
}

EditorInputResult handle_editor_input(Document& d, const std::vector<EditorInputEvent>& events,
                                      std::optional<std::string>& copied_lines, float row_height, double time) {
    EditorInputResult out;
    for (const EditorInputEvent& e : events) {
        // The code below reads the main cursor before and after the event, so the set must hold at
        // least one.
        if (d.view.cursors.cursors.empty()) d.view.cursors = CursorSet{{Cursor{}}, 0};
        uint64_t revision = d.revision;
        Cursor before = d.view.cursors.main();
        switch (e.kind) {
        // Each copy or cut overwrites the result, so the last one in the frame decides what
        // reaches the clipboard.
        case EditorInputEvent::Kind::Copy: out.clipboard = copy_request(d, copied_lines); break;
        case EditorInputEvent::Kind::Cut: out.clipboard = cut_request(d, copied_lines, time); break;
        case EditorInputEvent::Kind::Paste: paste(d, copied_lines, e.text, time); break;
        case EditorInputEvent::Kind::Text: typed_text(d, e.text, time); break;
        case EditorInputEvent::Kind::Preedit: d.view.ime_preedit = e.text; break;
        case EditorInputEvent::Kind::Commit:
            d.view.ime_preedit.clear();
            typed_text(d, e.text, time);
            break;
        case EditorInputEvent::Kind::Key: handle_editor_key(d, e.key, e.mods, row_height, time); break;
        }
        const Cursor& after = d.view.cursors.main();
        bool moved = after.anchor != before.anchor || after.head != before.head ||
                     after.preferred_column != before.preferred_column;
        // Ctrl+Up and Ctrl+Down change neither the revision nor the cursor, so no reveal pulls the
        // view back. A request already pending, such as a centring one, is not replaced.
        if ((d.revision != revision || moved) && d.view.scroll_request == ScrollRequest::None)
            d.view.scroll_request = ScrollRequest::Reveal;
    }
    return out;
}

}  // namespace vexa::gui
