/*
 * Moves the expression editor between closed, open and accepted, working on the `expr_editor`
 * state held in the `WaveView`. Opening fills in the text and marks the check pending; the check
 * compiles the text and stores a verdict, and accepting goes by that stored verdict without
 * compiling again. So a check has to run between opening and accepting. An accepted text becomes
 * the label of an expression row, either the one being edited or a new one.
 */
#include "gui/wave_view/expr_editor.h"

#include <algorithm>

#include <fmt/format.h>

#include "gui/unicode.h"
#include "gui/wave_view/expr.h"
#include "wave/paths.h"

namespace vexa::gui {

namespace {

void open_with(ExprEditor& e, std::string text, std::optional<std::string> old_text, uint64_t row) {
    e.text = std::move(text);
    e.old_text = std::move(old_text);
    e.row = row;
    e.check = ExprEditor::Check::Pending;
    e.open = true;
    e.focus = true;
}

void close(ExprEditor& e) {
    e.open = false;
    e.focus = false;
    e.text.clear();
    e.old_text.reset();
    e.check = ExprEditor::Check::Pending;
    e.check_message.clear();
}

}  // namespace

// The name is cut at its first '[', so `data[7:0]` starts as `data`; a name without one is kept
// whole. If the cut name doesn't resolve to one trace, the full path in braces is used instead.
void open_new_expression(WaveView& view, const wave::WaveModel& model) {
    std::string text;
    if (view.focus_row && *view.focus_row < view.rows.size()) {
        const WaveRow& r = view.rows[*view.focus_row];
        if (r.var && !r.bit && !r.is_expression && !r.is_group && !r.is_divider && *r.var < model.vars.size()) {
            const std::string& name = model.vars[*r.var].name;
            const std::string cut = name.substr(0, name.find('['));
            text = resolve_signal_name(model, cut) ? cut : "{" + wave::signal_path(model, *r.var) + "}";
        }
    }
    // Without an old text the row number is never read, so 0 is only a filler.
    open_with(view.expr_editor, std::move(text), std::nullopt, 0);
}

void open_expression_editor(WaveView& view, uint64_t row) {
    if (row >= view.rows.size()) return;
    // The label goes in twice: once as the text to edit, once as the copy by which accepting
    // recognises the row again.
    open_with(view.expr_editor, view.rows[row].label, view.rows[row].label, row);
}

void check_expr_editor(ExprEditor& e, const wave::WaveModel& model) {
    // Pending forces a check even for an unchanged text, because closing leaves `check_text` as it
    // was.
    if (e.check != ExprEditor::Check::Pending && e.text == e.check_text) return;
    auto c = compile_expression_text(e.text, model);
    if (!c) {
        e.check = ExprEditor::Check::Error;
        e.check_message = c.error();
    } else {
        e.check = ExprEditor::Check::Ok;
        e.check_message = c->real_result ? "a real" : c->width == 1 ? "1 bit" : fmt::format("{} bits", c->width);
    }
    e.check_text = e.text;
}

std::string expr_editor_message(const ExprEditor& e) {
    if (e.check == ExprEditor::Check::Pending || trim_white_space(e.text).empty()) return {};
    return e.check_message;
}

void accept_expr_editor(WaveView& view) {
    ExprEditor& e = view.expr_editor;
    if (e.check != ExprEditor::Check::Ok) {
        e.focus = true;
        return;
    }
    // These are copied out first because `close` empties both texts.
    const std::string text(trim_white_space(e.text));
    const std::optional<std::string> old = e.old_text;
    const uint64_t row = e.row;
    close(e);
    // Rows may have changed while the editor was open, so the number alone isn't trusted: the row
    // must still be an expression with the old label. Otherwise the text is added as a new row.
    if (old && row < view.rows.size() && view.rows[row].is_expression && view.rows[row].label == *old) {
        // The trace is keyed by the expression's text, so the old entry goes before the label
        // changes.
        view.derived_traces.erase(TraceKey{TraceKey::Kind::Expression, *old, 0, 0});
        view.rows[row].label = text;
        view.focus_row = row;
        return;
    }
    WaveRow r;
    r.label = text;
    r.is_expression = true;
    uint64_t at = view.rows.size();
    // The new row goes after the focused row's whole subtree and at its depth, making it the next
    // sibling; with no valid focus it goes last.
    if (view.focus_row && *view.focus_row < view.rows.size()) {
        at = subtree_end(view.rows, *view.focus_row);
        r.depth = view.rows[*view.focus_row].depth;
    }
    view.rows.insert(view.rows.begin() + static_cast<std::ptrdiff_t>(at), std::move(r));
    view.focus_row = at;
    view.picked.clear();
}

void cancel_expr_editor(WaveView& view) { close(view.expr_editor); }

WaveArea expr_editor_rect(const WaveView& view, const WaveGeometry& g) {
    WaveArea a;
    a.x0 = g.canvas_edge + 8;
    a.y0 = g.rows_top + (view.search_open ? 38 : 4);
    // At a `raw_width` of 400 the frame is 384 wide; from 656 on it stays at 640.
    a.x1 = a.x0 + std::min(g.raw_width - 16, 640.0f);
    a.y1 = a.y0 + 30;
    // Clamping can leave the right or bottom edge before the left or top one, so callers must test
    // for an empty area.
    a.x1 = std::min(a.x1, g.right);
    a.y1 = std::min(a.y1, g.bottom);
    return a;
}

}  // namespace vexa::gui
