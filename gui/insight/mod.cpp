/*
 * Turns positions in a recorded waveform into the text, row selections and small widgets that the
 * insight tabs draw. begin_insight_frame comes first in a tab body: it drops state tied to an
 * older model generation and brings the trace-to-variable table up to date, which reveal_in_waves
 * then takes as first_var. The value functions read traces at one time and fold them into one
 * text, class and change time. The row functions translate between the waves' selected row and a
 * trace. The widgets report what they drew to the hooks, and clicked source links are appended to
 * a request list.
 */
#include "gui/insight/mod.h"

#include <imgui.h>

#include <fmt/format.h>

#include "gui/look/icons.h"
#include "gui/look/theme.h"
#include "gui/look/units.h"
#include "gui/toolkit/hooks.h"
#include "gui/toolkit/painter.h"
#include "gui/unicode.h"
#include "gui/wave_view/lookups.h"
#include "platform/check.h"
#include "wave/paths.h"
#include "wave/time_text.h"
#include "wave/trace_pages.h"

namespace vexa::gui {

namespace {
constexpr uint32_t kShowInWavesGlyph = 0xF023F;
constexpr uint64_t kPartTextLimit = 80;
}  // namespace

// Safe to call each frame: the table is rebuilt only if the model address, generation, either
// count or the last variable's path differs from the stored key.
bool sync_trace_vars(TraceVarIndex& index, const wave::WaveModel& model, uint64_t generation) {
    const uint64_t vars = model.vars.size(), traces = model.traces.size();
    // The empty test comes first because vars - 1 would wrap around with no variables.
    std::string last = model.vars.empty() ? std::string() : wave::signal_path(model, static_cast<uint32_t>(vars - 1));
    if (index.model == &model && index.generation == generation && index.var_count == vars &&
        index.trace_count == traces && index.last_var_path == last)
        return false;
    index.model = &model;
    index.generation = generation;
    index.var_count = vars;
    index.trace_count = traces;
    index.last_var_path = std::move(last);
    // Clears every entry, so a trace that no variable shows stays nullopt and readers must test
    // for that.
    index.first_var.assign(traces, std::nullopt);
    for (uint32_t v = 0; v < vars; ++v) {
        const uint32_t t = model.vars[v].trace;
        VEXA_CHECK_INDEX(t, traces, "the trace of a variable");
        // Variables are visited in ascending order and a filled entry is kept, so the lowest index
        // wins. Variables 0, 1, 2 on traces 1, 0, 1 give first_var[0] = 1 and first_var[1] = 0.
        if (!index.first_var[t]) index.first_var[t] = v;
    }
    return true;
}

void begin_insight_frame(InsightState& s, const wave::WaveModel& model, uint64_t generation) {
    // The stored generation starts at UINT64_MAX, so the first real generation also takes this
    // branch. Pan, zoom and the schematic choice are left alone, since they hold no model indexes.
    if (s.generation != generation) {
        s.generation = generation;
        s.why = WhyState{};
        s.dataflow.history.clear();
        s.dataflow.synced_trace.reset();
        s.dataflow.fit_pending = true;
        s.deltas.read = DeltasState::Read::NotYet;
        s.deltas.deltas = wave::StepDeltas{};
        for (auto& f : s.fault) f.reset();
    }
    sync_trace_vars(s.vars, model, generation);
}

// Cuts only between code points, by letting decode_utf8 advance pos; a text shorter than n comes
// back whole.
std::string first_code_points(std::string_view text, uint64_t n) {
    size_t pos = 0;
    for (uint64_t i = 0; i < n && pos < text.size(); ++i) decode_utf8(text, pos);
    return std::string(text.substr(0, pos));
}

std::string model_time_text(const wave::WaveModel& model, uint64_t time) {
    // Widened before the multiplication, so a late time with a large unit does not wrap at 64
    // bits.
    return wave::format_time(static_cast<unsigned __int128>(time) * model.time_unit);
}

std::string insight_format(const wave::TraceValue& value) {
    // Eight elements still print in binary, nine in hexadecimal; kinds other than Bytes take the
    // hexadecimal radix at any width.
    const bool binary = value.kind == wave::TraceValueKind::Bytes && value.width < 9;
    return wave::format_value(value, wave::Radix::of(binary ? wave::RadixKind::Binary : wave::RadixKind::Hex));
}

// The cast relies on value_class numbering its results as ValueClass does, so the two must change
// together.
ValueClass class_of(const wave::TraceValue& value) { return static_cast<ValueClass>(value_class(value)); }

InsightValue insight_value_text(const wave::WaveModel& model, const std::vector<wave::StructureSignal>& signals,
                                uint32_t signal, uint64_t time, bool want_delta) {
    VEXA_CHECK_INDEX(signal, signals.size(), "a design signal");
    const std::vector<uint32_t>& traces = signals[signal].traces;
    InsightValue out;
    // high_z starts true and is disproved by the loop: one clean trace, or one with no value yet,
    // clears it. A signal without traces starts false and ends up Clean with empty text.
    bool meta = false, high_z = !traces.empty();
    std::optional<std::pair<uint32_t, uint64_t>> newest;
    const bool many = traces.size() > 1;
    for (uint32_t t : traces) {
        VEXA_CHECK_INDEX(t, model.traces.size(), "the trace of a design signal");
        const wave::Trace& trace = model.traces[t];
        const std::optional<uint64_t> at = wave::trace_index_at(trace, time);
        if (!at) {
            high_z = false;
            continue;
        }
        const wave::TraceValue v = wave::trace_value_at(trace, *at);
        const uint64_t when = wave::trace_time_at(trace, *at);
        const ValueClass c = class_of(v);
        if (c == ValueClass::Metavalue) meta = true;
        if (c == ValueClass::Clean) high_z = false;
        // On equal times the trace listed first stays, and the delta is looked up for that one.
        if (!newest || when > newest->second) newest = {t, when};
        if (!many) {
            out.text = insight_format(v);
            // The text stops growing at the limit, but the loop still visits the remaining traces
            // because class and change time depend on all of them.
            out.value = wave::own_value(v);
        } else if (count_code_points(out.text) < kPartTextLimit) {
            if (!out.text.empty()) out.text += ", ";
            out.text += insight_format(v);
        }
    }
    if (many && !out.text.empty()) {
        // The cut precedes the parentheses, so the longest result is 80 code points, the ellipsis
        // and two parentheses: 83 in all.
        if (count_code_points(out.text) >= kPartTextLimit) out.text = first_code_points(out.text, kPartTextLimit) + "\u2026";
        out.text = fmt::format("({})", out.text);
    }
    // One metavalue outweighs everything else; high impedance needs every trace to have it.
    out.value_class = meta ? ValueClass::Metavalue : high_z ? ValueClass::HighImpedance : ValueClass::Clean;
    if (newest) {
        out.changed_at = newest->second;
        if (want_delta) out.delta = wave::last_change_delta(model, newest->first, newest->second);
    }
    return out;
}

std::optional<uint32_t> selection_trace(const WaveView& view, const wave::WaveModel& model) {
    // The focus is a plain index into the rows, so it is checked against the current row count
    // before use.
    if (!view.focus_row || *view.focus_row >= view.rows.size()) return std::nullopt;
    const WaveRow& row = view.rows[*view.focus_row];
    if (row.is_group || row.is_divider || row.is_expression) return std::nullopt;
    std::optional<uint32_t> var = row.var;
    if (!var && row.scope && *row.scope < model.scopes.size()) var = wave::first_signal_in_subtree(model, *row.scope);
    if (!var || *var >= model.vars.size()) return std::nullopt;
    return model.vars[*var].trace;
}

void select_var_row(WaveView& view, const wave::WaveModel& model, uint32_t var) {
    VEXA_CHECK_INDEX(var, model.vars.size(), "a variable to show");
    const uint32_t trace = model.vars[var].trace;
    for (uint64_t i = 0; i < view.rows.size(); ++i) {
        const WaveRow& r = view.rows[i];
        // A bit row shows only part of the trace, so it does not count as showing the variable.
        if (!r.var || r.bit || r.is_expression || *r.var >= model.vars.size()) continue;
        // Comparing traces also finds a row added under another variable that shares the trace.
        if (*r.var == var || model.vars[*r.var].trace == trace) {
            view.focus_row = i;
            return;
        }
    }
    add_signal_row(view, model, var);
}

void reveal_in_waves(WaveView& view, const wave::WaveModel& model, const std::vector<std::optional<uint32_t>>& first_var,
                     const std::vector<wave::StructureSignal>& signals, uint32_t signal) {
    VEXA_CHECK_INDEX(signal, signals.size(), "a design signal to show");
    const wave::StructureSignal& s = signals[signal];
    // A signal of several traces is shown as one scope row if its name leads to a composite scope;
    // otherwise it falls through to its first trace.
    if (s.traces.size() > 1) {
        const std::optional<uint32_t> scope = wave::find_scope_by_path(model, s.name);
        if (scope && wave::scope_is_composite(model, *scope)) {
            for (uint64_t i = 0; i < view.rows.size(); ++i)
                if (view.rows[i].scope == *scope) {
                    view.focus_row = i;
                    return;
                }
            add_scope_row(view, model, *scope);
            // Counts on add_scope_row placing its row at the end.
            view.focus_row = view.rows.size() - 1;
            return;
        }
    }
    // With no trace, or no variable for the first one, the view stays unchanged.
    if (s.traces.empty() || s.traces[0] >= first_var.size() || !first_var[s.traces[0]]) return;
    select_var_row(view, model, *first_var[s.traces[0]]);
}

SourceLinkText source_link(const std::vector<std::string>& files, uint32_t file, uint32_t line) {
    SourceLinkText l;
    if (file < files.size()) l.path = files[file];
    // Both separators are accepted, since a recorded path may come from Windows or Unix. Without
    // one, the whole path is the name.
    const size_t cut = l.path.find_last_of("/\\");
    const std::string_view name = cut == std::string::npos ? std::string_view(l.path) : std::string_view(l.path).substr(cut + 1);
    l.text = fmt::format("{}:{}", name, line);
    l.hover = fmt::format("Open {} at line {}", l.path, line);
    return l;
}

std::string leaf_name(std::string_view name) {
    if (name.empty()) return "(protected)";
    const size_t cut = name.rfind('/');
    return std::string(cut == std::string_view::npos ? name : name.substr(cut + 1));
}
std::string_view shown_name(std::string_view name) { return name.empty() ? std::string_view("(protected)") : name; }
std::string_view process_shown_name(std::string_view name) {
    return name.empty() ? std::string_view("a protected process") : name;
}

// Works on ImGui's last item, so call it directly after drawing that item. Capture happens even
// when the item is scrolled out of view.
void note_insight_item(std::string_view label, bool capture) {
    // Only what the tab shows: a label scrolled away is not there to click.
    if (ImGui::IsItemVisible()) {
        const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
        note_labelled_item(label, a.x, a.y, b.x, b.y);
    }
    if (capture) capture_text(label);
}

void insight_hint(std::string_view text) {
    capture_text(text);
    ImGui::Dummy(ImVec2(0, ui::pt(12)));
    ImGui::PushStyleColor(ImGuiCol_Text, ui::pal(Pal::Muted));
    ImGui::PushTextWrapPos(0.0f);
    // The end pointer is needed because a string_view need not be null-terminated.
    ImGui::TextUnformatted(text.data(), text.data() + text.size());
    ImGui::PopTextWrapPos();
    ImGui::PopStyleColor();
}

void open_source_at(const std::vector<std::string>& files, uint32_t file, uint32_t line,
                    std::vector<OpenSourceRequest>& requests) {
    const SourceLinkText l = source_link(files, file, line);
    // File and line form the ID, so equally named files in different directories keep separate
    // links despite the same visible text.
    ImGui::PushID(static_cast<int>(file));
    ImGui::PushID(static_cast<int>(line));
    ImGui::PushStyleColor(ImGuiCol_Text, ui::pal(Pal::Accent));
    // The explicit size limits the clickable area to the text; by default a Selectable spans the
    // available width.
    const bool clicked = ImGui::Selectable(l.text.c_str(), false, ImGuiSelectableFlags_None,
                                           ImGui::CalcTextSize(l.text.c_str()));
    ImGui::PopStyleColor();
    note_insight_item(l.text);
    if (ImGui::IsItemHovered()) {
        ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
        // Passed through "%s" so that a percent sign in a path is not read as a format.
        ImGui::SetTooltip("%s", l.hover.c_str());
    }
    ImGui::PopID();
    ImGui::PopID();
    if (clicked) requests.push_back(OpenSourceRequest{l.path, line});
}

bool show_in_waves_button(uint32_t signal) {
    ImGui::PushID("reveal");
    // Every such button has the same glyph as its label, so the signal index is what tells them
    // apart.
    ImGui::PushID(static_cast<int>(signal));
    const bool clicked = ImGui::SmallButton(icon_text(kShowInWavesGlyph).c_str());
    ImGui::PopID();
    ImGui::PopID();
    const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
    note_labelled_item("Show it in the waves", a.x, a.y, b.x, b.y);
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("Show it in the waves");
    return clicked;
}

}  // namespace vexa::gui
