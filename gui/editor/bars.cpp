/*
 * Turns keys and widget actions of the find, replace and go-to bars into small request structs and
 * applies them to the document. Input comes by two paths, take_bar_keys before the widgets run and
 * the row functions while they draw, and both end in the same apply functions. The bars live in
 * the document's active view. Drawing records which field holds the focus, and the next
 * take_bar_keys relies on that record. Applying a request can destroy the bar, so callers must not
 * touch it afterwards.
 */
#include "gui/editor/bars.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <fmt/format.h>

#include "gui/editor/commands.h"
#include "gui/editor/cursor.h"
#include "gui/editor/find.h"
#include "gui/editor/mod.h"
#include "gui/editor/view.h"
#include "gui/look/icons.h"
#include "gui/look/theme.h"
#include "gui/look/units.h"
#include "gui/toolkit/hooks.h"

namespace vexa::gui {

namespace {

constexpr uint32_t kShowReplace = 0xF006F, kHideReplace = 0xF006D, kMatchCase = 0xF03D9, kWholeWord = 0xF03DF;
constexpr uint32_t kClose = 0xF01B2, kNext = 0xF0042, kPrevious = 0xF004A, kReplace = 0xF03DB, kReplaceAll = 0xF03DC;
constexpr uint32_t kGoto = 0xF00EF;

// Values of FindBar::focused_field: written by find_rows, read by take_bar_keys to decide what
// Enter means.
enum : uint8_t { kNoField = 0, kFindField = 1, kReplaceField = 2 };

}  // namespace

// Applies the requests in a fixed order: query, navigation, replacing, closing. Closing is last
// because the steps before it read the bar. Without a find bar nothing happens.
void apply_find_requests(Document& d, bool mc, bool ww, const FindRequests& r, double time) {
    if (!d.view.find_bar) return;
    if (r.query_changed) {
        // Each change of the query searches again from where the search began, so typing "ab"
        // after "a" can still find the first hit instead of moving on from the current one. The
        // origin is clamped because the text may have become shorter since.
        TextPos o = clamp_pos(d.lines, d.view.find_bar->origin);
        select_range(d, o.line, o.column);
        find_next_in_document(d, mc, ww, true);
    }
    if (r.navigate != Navigate::None) find_next_in_document(d, mc, ww, r.navigate == Navigate::Next);
    if (r.replace_one && !d.read_only) {
        const std::vector<MatchRange>& m = document_matches(d, mc, ww);
        // Replaces only when the selection is itself a match. Otherwise this request just moves to
        // the next match, and a second one replaces it.
        if (auto i = selection_match_index(m, d.view.cursors.main())) {
            // The hit and the replacement are copied so that the edit does not work from the match
            // list or the bar it may affect.
            MatchRange hit = m[*i];
            std::string with = d.view.find_bar->replacement;
            replace_ranges(d, {{hit.start, hit.end}}, with, time);
        }
        find_next_in_document(d, mc, ww, true);
    }
    if (r.replace_all && !d.read_only) {
        // Fetched again here, since a replacement above would have changed the text.
        const std::vector<MatchRange>& m = document_matches(d, mc, ww);
        if (!m.empty()) {
            std::vector<std::pair<TextPos, TextPos>> ranges;
            ranges.reserve(m.size());
            for (const MatchRange& x : m) ranges.emplace_back(x.start, x.end);
            std::string with = d.view.find_bar->replacement;
            // All ranges go in one call, because their positions refer to the text before any of
            // them is replaced.
            replace_ranges(d, ranges, with, time);
            d.view.scroll_request = ScrollRequest::Centre;
        }
    }
    if (r.close) {
        d.view.find_bar.reset();
        // Hands the keyboard back to the text, as the field that held it is gone.
        d.view.focus_request = true;
    }
}

// A jump closes the bar only if its text gives a position; otherwise the bar stays open for
// correction.
void apply_goto_requests(Document& d, const GotoRequests& r) {
    if (!d.view.goto_bar) return;
    bool close = r.close;
    if (r.jump)
        if (std::optional<TextPos> p = goto_position(d, d.view.goto_bar->text)) {
            select_range(d, p->line, p->column);
            close = true;
        }
    if (close) {
        d.view.goto_bar.reset();
        d.view.focus_request = true;
    }
}

// An empty query gives an empty, non-error status. With five matches and the second selected
// (index 1) the text is "2 of 5"; with none selected it is "5 found".
FindStatus find_status(Document& d, bool mc, bool ww) {
    if (!d.view.find_bar || d.view.find_bar->query.empty()) return {};
    const std::vector<MatchRange>& m = document_matches(d, mc, ww);
    if (m.empty()) return {"No results", true};
    if (auto i = selection_match_index(m, d.view.cursors.main())) return {fmt::format("{} of {}", *i + 1, m.size()), false};
    return {fmt::format("{} found", m.size()), false};
}

// Must agree with the drawing: rows of 30 points plus 2 points of inset above and below give 30 +
// 4 = 34 and 60 + 4 = 64.
float bar_strip_points(const ViewState& v) {
    if (v.find_bar) return v.find_bar->show_replace ? 64 : 34;
    return v.goto_bar ? 34 : 0;
}

void open_goto_bar(Document& d) {
    d.view.find_bar.reset();
    // The first flag requests the focus, which goto_row passes on when it next draws; the second
    // says no field has held it yet.
    d.view.goto_bar = GotoBar{std::string(), true, false};
}

bool bar_has_focus(const ViewState& v) {
    if (v.find_bar) return v.find_bar->had_focus;
    return v.goto_bar && v.goto_bar->had_focus;
}

void take_bar_keys(Editor& e, InputEvents& events, double time) {
    if (!e.focused) return;
    Document* d = e.find(e.focused->document);
    // Makes the focused view the active one, so d->view may only be taken after this succeeds.
    if (!d || !switch_view(*d, e.focused->view)) return;
    ViewState& v = d->view;
    Modifiers none, shift;
    shift.shift = true;
    if (v.find_bar) {
        FindRequests r;
        if (v.find_bar->focused_field == kFindField) {
            if (consume_presses(events, Key::Enter, shift) > 0) r.navigate = Navigate::Previous;
            // Checked second, so Next wins if both combinations arrive in one frame.
            if (consume_presses(events, Key::Enter, none) > 0) r.navigate = Navigate::Next;
        } else if (v.find_bar->focused_field == kReplaceField) {
            // Swallowed without an action, so that the replace field does not see it.
            consume_presses(events, Key::Enter, shift);
            if (consume_presses(events, Key::Enter, none) > 0) r.replace_one = true;
        }
        if (v.find_bar->had_focus && consume_presses(events, Key::Escape, none) > 0) r.close = true;
        apply_find_requests(*d, e.match_case, e.whole_word, r, time);
    } else if (v.goto_bar && v.goto_bar->had_focus) {
        GotoRequests r;
        r.jump = consume_presses(events, Key::Enter, none) > 0;
        r.close = consume_presses(events, Key::Escape, none) > 0;
        apply_goto_requests(*d, r);
    }
}

namespace {

using ui::pal;
using ui::pt;

// Reads the rectangle of the last submitted item, so it must directly follow the widget it names.
void note_item(std::string_view label) {
    ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
    note_labelled_item(label, a.x, a.y, b.x, b.y);
}

// The tooltip is also the widget ID and the recorded label, so it must be unique within a bar.
bool icon_button(uint32_t glyph, const char* tooltip, bool enabled) {
    ImGui::PushID(tooltip);
    if (!enabled) ImGui::BeginDisabled();
    bool clicked = ImGui::Button(icon_text(glyph).c_str(), ImVec2(pt(26), pt(24)));
    if (!enabled) ImGui::EndDisabled();
    note_item(tooltip);
    // Without this flag a disabled button would show no tooltip.
    if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) ImGui::SetTooltip("%s", tooltip);
    ImGui::PopID();
    return clicked && enabled;
}

bool icon_toggle(uint32_t glyph, const char* tooltip, bool& option) {
    if (option) ImGui::PushStyleColor(ImGuiCol_Button, ImGui::GetColorU32(ImGuiCol_ButtonActive));
    bool clicked = icon_button(glyph, tooltip, true);
    if (option) ImGui::PopStyleColor();
    // Flipped only after the pop: both style calls test the old value, and an earlier flip would
    // unbalance the style stack.
    if (clicked) option = !option;
    return clicked;
}

void label(std::string_view text, ImU32 colour) {
    capture_text(text);
    ImGui::PushStyleColor(ImGuiCol_Text, colour);
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(text.data(), text.data() + text.size());
    ImGui::PopStyleColor();
}

// The row's right end, laid out leftwards from the right edge: the buttons in screen order.
float right_end(float right, int buttons) { return right - float(buttons) * (pt(26) + ImGui::GetStyle().ItemSpacing.x); }

// Draws the find row and, if shown, the replace row, collecting requests that are applied once at
// the end.
void find_rows(Editor& e, Document& d, const Rect& in, double time) {
    FindBar& b = *d.view.find_bar;
    FindRequests r;
    float row = pt(30);
    ImGui::SetCursorScreenPos(ImVec2(in.left, in.top + (row - ImGui::GetFrameHeight()) / 2));
    if (icon_button(b.show_replace ? kHideReplace : kShowReplace, "Show or hide replace", true)) b.show_replace = !b.show_replace;
    ImGui::SameLine();
    ImGui::SetNextItemWidth(pt(240));
    // Kept in a local because the flag is cleared before the input field needs it to select its
    // text.
    bool focus = b.focus_requested;
    if (focus) {
        b.focus_requested = false;
        ImGui::SetKeyboardFocusHere();
    }
    if (ImGui::InputTextWithHint("##editor-find", "Find", &b.query, focus ? ImGuiInputTextFlags_AutoSelectAll : 0))
        r.query_changed = true;
    // Refers to the last item, so it has to be read before the next widget is drawn.
    bool find_active = ImGui::IsItemActive();
    note_item("Find");
    ImGui::SameLine();
    // The option belongs to the editor, not the bar. Changing it alters the matches, so it is
    // treated like a changed query.
    if (icon_toggle(kMatchCase, "Match case", e.match_case)) r.query_changed = true;
    ImGui::SameLine();
    if (icon_toggle(kWholeWord, "Match whole word", e.whole_word)) r.query_changed = true;
    ImGui::SameLine();
    // Already uses the new query, but the selection moves only at the end of this function, so the
    // "2 of 5" form catches up a frame later.
    FindStatus s = find_status(d, e.match_case, e.whole_word);
    label(s.text, pal(s.error ? Pal::Error : Pal::Muted));
    ImGui::SameLine();
    // Right-aligned unless the status text reaches further. With a right edge of 800, buttons of
    // 26 and spacing of 8, three buttons start at 800 - 102 = 698; a status ending at 720 pushes
    // them to 720.
    ImGui::SetCursorScreenPos(ImVec2(std::max(ImGui::GetCursorScreenPos().x, right_end(in.right, 3)), ImGui::GetCursorScreenPos().y));
    if (icon_button(kPrevious, "Previous match (Shift+Enter, Shift+F3)", true)) r.navigate = Navigate::Previous;
    ImGui::SameLine();
    if (icon_button(kNext, "Next match (Enter, F3)", true)) r.navigate = Navigate::Next;
    ImGui::SameLine();
    if (icon_button(kClose, "Close (Escape)", true)) r.close = true;
    bool replace_active = false;
    if (b.show_replace) {
        // Indented by one button and its spacing, which lines the replace field up with the find
        // field.
        ImGui::SetCursorScreenPos(ImVec2(in.left + pt(26) + ImGui::GetStyle().ItemSpacing.x,
                                         in.top + row + (row - ImGui::GetFrameHeight()) / 2));
        ImGui::SetNextItemWidth(pt(240));
        ImGui::InputTextWithHint("##editor-replace", "Replace", &b.replacement);
        replace_active = ImGui::IsItemActive();
        note_item("Replace");
        ImGui::SameLine();
        if (icon_button(kReplace, "Replace (Enter)", !d.read_only)) r.replace_one = true;
        ImGui::SameLine();
        if (icon_button(kReplaceAll, "Replace all", !d.read_only)) r.replace_all = true;
    }
    // Recorded before the requests are applied, because a close destroys the bar that b refers to.
    b.had_focus = find_active || replace_active;
    b.focused_field = find_active ? kFindField : replace_active ? kReplaceField : kNoField;
    apply_find_requests(d, e.match_case, e.whole_word, r, time);
}

// Collects only the close button; the jump on Enter comes through take_bar_keys.
void goto_row(Document& d, const Rect& in) {
    GotoBar& b = *d.view.goto_bar;
    GotoRequests r;
    ImGui::SetCursorScreenPos(ImVec2(in.left, in.top + (pt(30) - ImGui::GetFrameHeight()) / 2));
    label(fmt::format("{}  Go to line", icon_text(kGoto)), pal(Pal::Text));
    ImGui::SameLine();
    ImGui::SetNextItemWidth(pt(160));
    if (b.focus_requested) {
        b.focus_requested = false;
        ImGui::SetKeyboardFocusHere();
    }
    ImGui::InputTextWithHint("##editor-goto", "line or line:column", &b.text);
    bool active = ImGui::IsItemActive();
    note_item("line or line:column");
    ImGui::SameLine();
    label(fmt::format("1 \u2013 {}", d.lines.size()), pal(Pal::Muted));
    ImGui::SameLine();
    ImGui::SetCursorScreenPos(ImVec2(std::max(ImGui::GetCursorScreenPos().x, right_end(in.right, 1)), ImGui::GetCursorScreenPos().y));
    if (icon_button(kClose, "Close (Escape)", true)) r.close = true;
    // Stored first, as applying a close would leave b dangling.
    b.had_focus = active;
    apply_goto_requests(d, r);
}

}  // namespace

// Draws the background and one bar; the find bar takes precedence if both exist.
void draw_bar_strip(Editor& e, Document& d, const Rect& strip, double time) {
    if (!d.view.find_bar && !d.view.goto_bar) return;
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->AddRectFilled(ImVec2(strip.left, strip.top), ImVec2(strip.right, strip.bottom), pal(Pal::Panel));
    dl->AddLine(ImVec2(strip.left, strip.bottom - 1), ImVec2(strip.right, strip.bottom - 1), pal(Pal::Border));
    Rect in{strip.left + pt(8), strip.top + pt(2), strip.right - pt(8), strip.bottom - pt(2)};
    // Saved and restored below, so the strip does not shift the layout of what is drawn after it.
    ImVec2 cursor = ImGui::GetCursorScreenPos();
    // Document and view IDs keep the fields apart when several views show bars, even views of one
    // document.
    ImGui::PushID(fmt::format("editor-bar-{}-{}", d.id, d.view.id).c_str());
    if (d.view.find_bar)
        find_rows(e, d, in, time);
    else
        goto_row(d, in);
    ImGui::PopID();
    ImGui::SetCursorScreenPos(cursor);
}

}  // namespace vexa::gui
