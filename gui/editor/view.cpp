// The editor view's drawing and input, through ImGui; the geometry and pointer rules it uses
// are in layout.cpp.
#include <GLFW/glfw3.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "gui/editor/bars.h"
#include "gui/editor/block.h"
#include "gui/editor/brackets.h"
#include "gui/editor/context_menu.h"
#include "gui/editor/find.h"
#include "gui/editor/minimap.h"
#include "gui/editor/fold.h"
#include "gui/editor/highlight.h"
#include "gui/editor/input.h"
#include "gui/editor/mod.h"
#include "gui/editor/paint.h"
#include "gui/editor/view.h"
#include "gui/look/fonts.h"
#include "gui/look/icons.h"
#include "gui/look/settings.h"
#include "gui/look/theme.h"
#include "gui/look/units.h"
#include "gui/toolkit/hooks.h"
#include "gui/toolkit/toolkit.h"
#include "gui/unicode.h"

// paint.h packs colours as ImGui does.
static_assert(IM_COL32_R_SHIFT == 0 && IM_COL32_A_SHIFT == 24);

namespace vexa::gui {

namespace {

using ui::pal;
using ui::pt;

ImU32 scaled(ImU32 c, float k) {
    auto ch = [&](int shift) { return ImU32(std::lround(float((c >> shift) & 0xFF) * k)) << shift; };
    return ch(0) | ch(8) | ch(16) | ch(24);
}

using paint::rgb;
using paint::syntax_table;
using paint::translucent;

// The system clipboard through GLFW; without a window, ImGui's own.
void put_clipboard(const Frame& f, const std::string& text) {
    if (!f.headless)
        if (GLFWwindow* w = glfwGetCurrentContext()) {
            glfwSetClipboardString(w, text.c_str());
            return;
        }
    ImGui::SetClipboardText(text.c_str());
}

std::string get_clipboard(const Frame& f) {
    const char* s = nullptr;
    if (!f.headless) {
        if (GLFWwindow* w = glfwGetCurrentContext()) s = glfwGetClipboardString(w);
    } else {
        s = ImGui::GetClipboardText();
    }
    return s ? std::string(s) : std::string();
}

std::vector<EditorInputEvent> editor_events(const Frame& f) {
    std::vector<EditorInputEvent> out;
    for (const InputEvent& e : f.events) {
        if (e.consumed) continue;
        if (e.kind == InputEvent::Kind::Key && e.pressed) {
            EditorInputEvent x;
            x.key = e.key;
            x.mods = e.mods;
            bool ctrl_only = e.mods.ctrl && !e.mods.alt;
            if (ctrl_only && !e.mods.shift && e.key == Key::C) x.kind = EditorInputEvent::Kind::Copy;
            else if (ctrl_only && !e.mods.shift && e.key == Key::X) x.kind = EditorInputEvent::Kind::Cut;
            else if (ctrl_only && !e.mods.shift && e.key == Key::V) {
                x.kind = EditorInputEvent::Kind::Paste;
                x.text = get_clipboard(f);
            }
            out.push_back(std::move(x));
        } else if (e.kind == InputEvent::Kind::Text) {
            EditorInputEvent x;
            x.kind = EditorInputEvent::Kind::Text;
            if (!e.text.empty())
                x.text = e.text;
            else if (e.codepoint >= 0x20 && e.codepoint != 0x7F)
                append_utf8(x.text, e.codepoint);
            if (!x.text.empty()) out.push_back(std::move(x));
        }
    }
    return out;
}

// Draws the columns [first, last) of a line in its colours; x of column c is origin + c * cw.
void draw_line_text(ImDrawList* dl, ImFont* font, float size, Document& d, uint64_t line, float origin, float y,
                    float cw, uint64_t first, uint64_t last, ImU32 plain) {
    const std::string& s = d.lines[line];
    SpanList spans = d.is_vhdl ? highlighted_line(d, line) : SpanList();
    uint32_t table = syntax_table();
    ColumnStart from = column_start_at_display(d, line, first);
    size_t i = from.byte;
    uint64_t col = from.column;
    size_t span = 0;
    if (spans)
        span = size_t(std::lower_bound(spans->begin(), spans->end(), uint32_t(i),
                                       [](const HighlightSpan& h, uint32_t at) { return h.end <= at; }) -
                      spans->begin());
    std::string run;
    uint64_t run_col = 0;
    ImU32 run_colour = plain;
    auto flush = [&] {
        if (!run.empty())
            dl->AddText(font, size, ImVec2(origin + float(run_col) * cw, y), run_colour, run.data(), run.data() + run.size());
        run.clear();
    };
    uint64_t tw = std::max<uint64_t>(d.view.tab_width, 1);
    while (i < s.size() && col < last) {
        ImU32 colour = plain;
        if (spans) {
            while (span < spans->size() && (*spans)[span].end <= i) ++span;
            if (span < spans->size() && (*spans)[span].start <= i) {
                HighlightClass c = (*spans)[span].cls;
                if (c != HighlightClass::Delimiter && c != HighlightClass::Plain) colour = rgb(syntax_rgb(table, c));
            }
        }
        size_t at = i;
        uint64_t next;
        if (s[i] == '\t') {
            next = tw * (col / tw + 1);
            ++i;
        } else {
            decode_utf8(s, i);
            next = col + 1;
        }
        if (col >= first) {
            if (s[at] == '\t' || colour != run_colour) {
                flush();
                run_colour = colour;
                run_col = s[at] == '\t' ? next : col;
            }
            if (run.empty()) run_col = col;
            if (s[at] != '\t') run.append(s, at, i - at);
        }
        col = next;
    }
    flush();
}

}  // namespace

EditorViewResult draw_editor_view(Editor& e, Document& d, Frame& frame, Rect area, bool focused, bool keys) {
    ImGuiIO& io = ImGui::GetIO();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    ViewState& v = d.view;
    if (v.cursors.cursors.empty()) v.cursors = CursorSet{{Cursor{}}, 0};
    double now = ImGui::GetTime();
    dl->AddRectFilled(ImVec2(area.left, area.top), ImVec2(area.right, area.bottom), pal(Pal::Field));
    Rect status{area.left, area.bottom - pt(22), area.right, area.bottom};
    Rect strip{area.left, area.top, area.right, area.top + pt(bar_strip_points(v))};
    Rect editor_area{area.left, strip.bottom, area.right, status.top};
    if (editor_area.height() < pt(8) || area.width() < pt(120)) return {focused};
    ImFont* font = fonts().editor ? fonts().editor : ImGui::GetFont();
    // Other sizes than the baked one draw it scaled until it is baked again.
    float zoom = editor_bake_points(e.font_size) / editor_baked_points();
    float size = font->FontSize * zoom;
    float space = font->CalcTextSizeA(size, FLT_MAX, 0, " ").x;
    v.tab_width = std::max<uint64_t>(v.tab_width, 1);
    EditorGeometry g = editor_geometry(d, size, space, editor_area, pt(1), e.minimap);

    if (v.focus_request) {
        focused = true;
        v.focus_request = false;
    }
    // A child window left from another tab of the same pane (the start page) counts as ours.
    bool window_hovered = ImGui::IsWindowHovered(ImGuiHoveredFlags_ChildWindows);
    ImVec2 mp = io.MousePos;
    bool in_area = editor_area.contains(mp.x, mp.y);
    if (io.MouseClicked[0]) {
        if (window_hovered && in_area) {
            PointerPress p{mp.x, mp.y, io.KeyShift, io.KeyAlt, now};
            bool text_or_gutter = g.text.contains(mp.x, mp.y) || g.gutter.contains(mp.x, mp.y);
            if (view_press(d, g, p) || text_or_gutter) {
                focused = true;
                if (v.find_bar) v.find_bar->had_focus = false, v.find_bar->focused_field = 0;
                if (v.goto_bar) v.goto_bar->had_focus = false;
            }
        } else if (!area.contains(mp.x, mp.y)) {
            focused = false;
        }
    }
    // A secondary click on the text opens the context menu.
    if (io.MouseClicked[1] && window_hovered && g.text.contains(mp.x, mp.y)) {
        focused = true;
        ImGui::OpenPopup(fmt::format("editor-menu-{}-{}", d.id, v.id).c_str());
    }
    if (v.drag.kind != DragKind::None) {
        // The pointer's last position counts also in the frame that releases the button.
        if (view_drag(d, g, mp.x, mp.y) && io.MouseDown[0]) frame.repaint_after(std::chrono::milliseconds(16));
        if (!io.MouseDown[0]) view_release(d);
    }
    if (window_hovered && in_area && io.KeyCtrl && io.MouseWheel != 0) {
        // Ctrl+wheel: the text grows or shrinks by a tenth a notch.
        e.font_size = std::clamp(e.font_size * std::pow(1.1f, io.MouseWheel), 8.f, 32.f);
        frame.repaint_now();
    } else if (window_hovered && in_area && (io.MouseWheel != 0 || io.MouseWheelH != 0)) {
        view_wheel(d, g, io.MouseWheelH, io.MouseWheel);
    }
    if (window_hovered && g.text.contains(mp.x, mp.y)) ImGui::SetMouseCursor(ImGuiMouseCursor_TextInput);

    // While a field of the bar holds the keyboard focus, the text area does not.
    bool text_focus = focused && !bar_has_focus(v);
    // While another widget's text field has the keys (the Search panel's query, say), the
    // text area keeps the focus but takes no keys.
    if (text_focus && keys && !io.WantTextInput) {
        std::vector<EditorInputEvent> events = editor_events(frame);
        if (v.paste_request) {
            // The context menu's Paste, as if Ctrl+V had been pressed.
            v.paste_request = false;
            EditorInputEvent paste;
            paste.kind = EditorInputEvent::Kind::Paste;
            paste.text = get_clipboard(frame);
            events.insert(events.begin(), std::move(paste));
        }
        if (!events.empty()) {
            EditorInputResult r = handle_editor_input(d, events, e.line_copy_text, g.row_height, now);
            if (r.clipboard) put_clipboard(frame, *r.clipboard);
        }
    }
    if (d.lexed_revision != d.revision) {
        double wait = 0.4 - (now - d.edited_at);
        if (wait <= 0)
            relex_document(d);
        else
            frame.repaint_after(std::chrono::milliseconds(int64_t(std::ceil(wait * 1000))));
    }
    release_cut_spans(d, 1024);
    for (const Cursor& c : v.cursors.cursors) unfold_line(d.folds, c.head.line);
    g = editor_geometry(d, size, space, editor_area, pt(1), e.minimap);
    settle_scroll(d, g);
    draw_bar_strip(e, d, strip, now);
    bool bar_focused = bar_has_focus(v);
    if (bar_focused) text_focus = false;
    const std::vector<MatchRange>* matches = v.find_bar ? &document_matches(d, e.match_case, e.whole_word) : nullptr;
    const std::optional<std::pair<TextPos, TextPos>> brackets = bracket_pair(d);

    // The rows.
    ImU32 text = pal(Pal::Text), muted = pal(Pal::Muted), accent = pal(Pal::Accent);
    float origin = g.text_origin_x() - v.scroll_x;
    float cw = g.char_width, rh = g.row_height;
    uint64_t first_col = uint64_t(std::max(0.f, std::floor(v.scroll_x / cw)));
    uint64_t last_col = first_col + uint64_t(std::ceil(g.text.width() / cw)) + 2;
    auto rows = visible_row_range(d, g);
    dl->PushClipRect(ImVec2(g.text.left, g.text.top), ImVec2(g.text.right, g.text.bottom), true);
    bool block = block_is_current(d);
    if (block && !rows.empty()) {
        const BlockRect& r = v.block->rect;
        uint64_t top = std::min(r.anchor_line, r.head_line), bottom = std::min<uint64_t>(std::max(r.anchor_line, r.head_line), d.lines.size() - 1);
        float y0 = g.text.top - v.scroll_y + float(display_row_of_line(d.folds, top)) * rh;
        float y1 = g.text.top - v.scroll_y + float(display_row_of_line(d.folds, bottom) + 1) * rh;
        float x0 = origin + float(std::min(r.anchor_column, r.head_column)) * cw;
        float x1 = std::max(origin + float(std::max(r.anchor_column, r.head_column)) * cw, x0 + pt(2));
        dl->AddRectFilled(ImVec2(x0, y0), ImVec2(x1, y1), scaled(accent, 0.1f), pt(2));
        dl->AddRect(ImVec2(x0, y0), ImVec2(x1, y1), scaled(accent, 0.6f), pt(2), 0, pt(1));
    }
    const Cursor& primary = v.cursors.main();
    ImU32 selection = ImGui::GetColorU32(ImGuiCol_TextSelectedBg);
    for (auto [row, line] : rows) {
        float y = g.text.top - v.scroll_y + float(row) * rh;
        if (primary.empty() && primary.head.line == line)
            dl->AddRectFilled(ImVec2(g.text.left, y), ImVec2(g.text.right, y + rh), scaled(text, 0.06f));
        if (matches) {
            auto m = std::lower_bound(matches->begin(), matches->end(), TextPos{line, 0},
                                      [](const MatchRange& r, TextPos at) { return r.start < at; });
            for (; m != matches->end() && m->start.line == line; ++m) {
                float x0 = column_x(d, g, line, m->start.column), x1 = column_x(d, g, line, m->end.column);
                if (x1 < g.text.left || x0 > g.text.right) continue;
                dl->AddRectFilled(ImVec2(x0, y), ImVec2(x1, y + rh), translucent(pal(Pal::Highlight), 0.35f), pt(2));
            }
        }
        for (const Cursor& c : v.cursors.cursors) {
            if (c.empty() || c.start().line > line || c.end().line < line) continue;
            float x0 = c.start().line == line ? column_x(d, g, line, c.start().column) : origin;
            float x1 = c.end().line == line ? column_x(d, g, line, c.end().column)
                                            : column_x(d, g, line, d.lines[line].size()) + 0.6f * cw;
            dl->AddRectFilled(ImVec2(x0, y), ImVec2(x1, y + rh), selection, pt(2));
        }
        if (brackets)
            for (TextPos b : {brackets->first, brackets->second}) {
                if (b.line != line) continue;
                float x0 = column_x(d, g, line, b.column), x1 = x0 + cw;
                dl->AddRectFilled(ImVec2(x0, y + pt(1)), ImVec2(x1, y + rh - pt(1)), translucent(text, 0.12f), pt(2));
                dl->AddRect(ImVec2(x0, y + pt(1)), ImVec2(x1, y + rh - pt(1)), muted, pt(2), 0, pt(1));
            }
        draw_line_text(dl, font, size, d, line, origin, y + (rh - size) / 2, cw, first_col, last_col, text);
        if (std::binary_search(d.folds.collapsed.begin(), d.folds.collapsed.end(), line)) {
            // The placeholder of a collapsed fold, after the line's end.
            float x = column_x(d, g, line, d.lines[line].size()) + cw;
            float w = font->CalcTextSizeA(size, FLT_MAX, 0, " \u2026 ").x;
            dl->AddRectFilled(ImVec2(x, y + pt(2)), ImVec2(x + w, y + rh - pt(2)), translucent(muted, 0.25f), pt(3));
            dl->AddText(font, size, ImVec2(x, y + (rh - size) / 2), muted, " \u2026 ");
        }
        v.longest_line = std::max(v.longest_line.value_or(0), display_column_of(d, line, d.lines[line].size()));
        for (size_t i = 0; i < v.cursors.cursors.size(); ++i) {
            const Cursor& c = v.cursors.cursors[i];
            if (c.head.line != line) continue;
            float x = column_x(d, g, line, c.head.column);
            dl->AddRectFilled(ImVec2(x - pt(1), y + pt(1)), ImVec2(x + pt(1), y + rh - pt(1)), text_focus ? accent : muted);
            if (i == v.cursors.primary && !v.ime_preedit.empty()) {
                float w = font->CalcTextSizeA(size, FLT_MAX, 0, v.ime_preedit.c_str()).x;
                dl->AddRectFilled(ImVec2(x, y), ImVec2(x + w, y + rh), pal(Pal::Field));
                dl->AddText(font, size, ImVec2(x, y + (rh - size) / 2), text, v.ime_preedit.c_str());
                dl->AddLine(ImVec2(x, y + rh - pt(2)), ImVec2(x + w, y + rh - pt(2)), text, pt(1));
            }
        }
    }
    dl->PopClipRect();

    // The gutter.
    dl->AddRectFilled(ImVec2(g.gutter.left, g.gutter.top), ImVec2(g.gutter.right, g.gutter.bottom), pal(Pal::Field));
    ImFont* numbers = fonts().line_numbers ? fonts().line_numbers : font;
    float number_size = numbers->FontSize * zoom;
    dl->PushClipRect(ImVec2(g.gutter.left, g.gutter.top), ImVec2(g.gutter.right, g.gutter.bottom), true);
    std::vector<uint64_t> head_lines;
    for (const Cursor& c : v.cursors.cursors) head_lines.push_back(c.head.line);
    std::sort(head_lines.begin(), head_lines.end());
    for (auto [row, line] : rows) {
        float y = g.text.top - v.scroll_y + float(row) * rh;
        std::string n = fmt::format("{}", line + 1);
        float w = numbers->CalcTextSizeA(number_size, FLT_MAX, 0, n.c_str()).x;
        bool has_head = std::binary_search(head_lines.begin(), head_lines.end(), line);
        dl->AddText(numbers, number_size, ImVec2(g.gutter.right - pt(22) - w, y + (rh - number_size) / 2),
                    has_head ? text : muted, n.c_str());
        capture_text(n);
        auto fold = std::lower_bound(d.folds.ranges.begin(), d.folds.ranges.end(), std::pair<uint64_t, uint64_t>(line, 0));
        if (fold != d.folds.ranges.end() && fold->first == line) {
            // The fold marker: a chevron down while open, right while collapsed.
            bool closed = std::binary_search(d.folds.collapsed.begin(), d.folds.collapsed.end(), line);
            std::string glyph = icon_text(closed ? 0xF006F : 0xF006D);
            ImFont* ui_font = ImGui::GetFont();
            float gs = std::min(ui_font->FontSize, rh);
            float gw = ui_font->CalcTextSizeA(gs, FLT_MAX, 0, glyph.c_str()).x;
            bool over = window_hovered && mp.y >= y && mp.y < y + rh && mp.x >= g.gutter.right - pt(20) && mp.x < g.gutter.right;
            dl->AddText(ui_font, gs, ImVec2(g.gutter.right - pt(10) - gw / 2, y + (rh - gs) / 2),
                        closed || over ? text : translucent(muted, 0.8f), glyph.c_str());
        }
    }
    dl->PopClipRect();

    if (g.minimap_shown) draw_minimap(d, g, window_hovered && g.minimap.contains(mp.x, mp.y));

    // The scrollbars.
    dl->AddRectFilled(ImVec2(g.vscroll.left, g.vscroll.top), ImVec2(g.vscroll.right, g.vscroll.bottom), pal(Pal::Field));
    float range = scroll_range_y(d, g);
    if (range > 0) {
        float track = g.vscroll.height(), visible = g.text.height();
        float len = std::clamp(track * visible / std::max(visible + range, 1.f), std::min(track, pt(20)), track);
        float top = g.vscroll.top + (track - len) * v.scroll_y / range;
        bool over = g.vscroll.contains(mp.x, mp.y);
        dl->AddRectFilled(ImVec2(g.vscroll.left + pt(2), top), ImVec2(g.vscroll.left + pt(10), top + len),
                          scaled(muted, over ? 0.55f : 0.35f), pt(3));
    }
    if (g.hscroll_shown) {
        dl->AddRectFilled(ImVec2(g.hscroll.left, g.hscroll.top), ImVec2(g.hscroll.right, g.hscroll.bottom), pal(Pal::Field));
        float hr = std::max(0.f, content_width(d, g) - g.text.width());
        float track = g.hscroll.width(), visible = g.text.width();
        float len = std::clamp(track * visible / std::max(visible + hr, 1.f), std::min(track, pt(20)), track);
        float left = g.hscroll.left + (hr > 0 ? (track - len) * v.scroll_x / hr : 0);
        dl->AddRectFilled(ImVec2(left, g.hscroll.top + pt(2)), ImVec2(left + len, g.hscroll.top + pt(10)), scaled(muted, 0.35f), pt(3));
    }
    draw_status_line(d, status.left, status.top, status.right, status.bottom);
    if (std::optional<std::string> clip = draw_editor_context_menu(d, now, e.line_copy_text)) put_clipboard(frame, *clip);
    return {focused, bar_focused};
}

}  // namespace vexa::gui
