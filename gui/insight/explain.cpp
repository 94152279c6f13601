/*
 * Explains recorded values in two tabs: one lists the processes that drive a signal and which of
 * their inputs changed last before the cursor, the other lists the delta cycles of the time step
 * at or before the cursor. Plain functions choose the subject or step, collect rows and form
 * texts, and the drawing functions turn these into ImGui widgets. In the first tab clicks are
 * queued and applied after drawing, because they change the history being drawn. The second tab
 * keeps its last read in the state and reads again when the step or the recording changes.
 */
#include "gui/insight/explain.h"

#include <imgui.h>

#include <algorithm>

#include <fmt/format.h>

#include "gui/look/icons.h"
#include "gui/look/theme.h"
#include "gui/look/units.h"
#include "gui/toolkit/hooks.h"
#include "platform/check.h"
#include "wave/delta_read.h"
#include "wave/paths.h"

namespace vexa::gui {

namespace {

constexpr uint32_t kBackGlyph = 0xF0457;
constexpr uint32_t kNextGlyph = 0xF0459;
constexpr uint32_t kProcessGlyph = 0xF00A9;

using ui::pal;
using ui::pt;

// Items of a row that wraps: each goes on the line when it fits, else on the next.
struct FlowRow {
    // The first item takes the cursor as it is; a SameLine before it would put it on the line of
    // whatever came earlier.
    bool first = true;
    // Call it just before drawing a widget of about this width. The room left can be measured only
    // after SameLine has moved the cursor behind the previous item, so a widget that does not fit
    // is sent back to a new line.
    void item(float width) {
        if (!first) {
            ImGui::SameLine();
            if (ImGui::GetContentRegionAvail().x < width) ImGui::NewLine();
        }
        first = false;
    }
    void text(std::string_view s, Pal colour) {
        item(ImGui::CalcTextSize(s.data(), s.data() + s.size()).x);
        label(s, colour);
    }
    // Draws at the cursor without any wrapping, so it also serves outside a row.
    static void label(std::string_view s, Pal colour) {
        capture_text(s);
        ImGui::PushStyleColor(ImGuiCol_Text, pal(colour));
        ImGui::TextUnformatted(s.data(), s.data() + s.size());
        ImGui::PopStyleColor();
    }
};

void strong(std::string_view s) {
    // The body font drawn twice, a hair apart, stands for a bold face.
    capture_text(s);
    // Taken before the text is drawn, since that moves the cursor. The second copy goes straight
    // to the draw list and does not widen the item.
    const ImVec2 at = ImGui::GetCursorScreenPos();
    ImGui::PushStyleColor(ImGuiCol_Text, pal(Pal::Text));
    ImGui::TextUnformatted(s.data(), s.data() + s.size());
    ImGui::GetWindowDrawList()->AddText(ImVec2(at.x + 0.6f, at.y), pal(Pal::Text), s.data(), s.data() + s.size());
    ImGui::PopStyleColor();
}

// A value coloured by its class: metavalues on their own background.
void value_label(std::string_view text, ValueClass c) {
    // An empty text becomes a dash, so there is something to see and to measure.
    if (text.empty()) text = "\u2014";
    capture_text(text);
    const Pal fg = c == ValueClass::Metavalue ? Pal::Removed : c == ValueClass::HighImpedance ? Pal::Changed : Pal::Text;
    if (c == ValueClass::Metavalue) {
        // The background is added to the draw list before the text, or it would cover it.
        const ImVec2 at = ImGui::GetCursorScreenPos(), size = ImGui::CalcTextSize(text.data(), text.data() + text.size());
        ImGui::GetWindowDrawList()->AddRectFilled(ImVec2(at.x - 1, at.y - 1), ImVec2(at.x + size.x + 1, at.y + size.y + 1),
                                                  pal(Pal::RemovedFill), 2);
    }
    ImGui::PushStyleColor(ImGuiCol_Text, pal(fg));
    ImGui::TextUnformatted(text.data(), text.data() + text.size());
    ImGui::PopStyleColor();
}

// A label that reacts to clicks, in the accent colour; true when clicked.
bool clickable(std::string_view label, std::string_view hover) {
    // ImGui needs a terminated string here, which a string_view does not promise. The label is
    // also the widget's ID, so rows with equal labels need a PushID around the call.
    const std::string l(label);
    ImGui::PushStyleColor(ImGuiCol_Text, pal(Pal::Accent));
    const bool clicked = ImGui::Selectable(l.c_str(), false, ImGuiSelectableFlags_None, ImGui::CalcTextSize(l.c_str()));
    ImGui::PopStyleColor();
    note_insight_item(label);
    if (ImGui::IsItemHovered()) {
        ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
        ImGui::SetTooltip("%s", std::string(hover).c_str());
    }
    return clicked;
}

// Returns a string of its own, so callers can use c_str() for tooltips.
std::string full_name(const wave::DesignStructure& st, uint32_t signal) {
    VEXA_CHECK_INDEX(signal, st.signals.size(), "a design signal");
    return std::string(shown_name(st.signals[signal].name));
}

}  // namespace

// ---- Why ----

void sync_why_subject(WhyState& s, const WaveView& view, const wave::WaveModel& model) {
    // Follows the waves' selection only when it changes. Between changes the user may walk through
    // the history without being thrown back to the selected signal.
    const std::optional<uint32_t> trace = selection_trace(view, model);
    if (trace) {
        // Same trace as last time: the history, with all steps taken since, stays.
        if (s.synced_trace == trace) return;
        s.synced_trace = trace;
        s.history.clear();
        // A trace that belongs to no design signal leaves the history empty, and the tab then
        // shows its hint for choosing a signal.
        if (model.structure)
            if (const uint32_t* sig = model.structure->trace_signal.get(*trace)) s.history.push_back(*sig);
        return;
    }
    // The selection has gone. Clearing happens once, because synced_trace is empty from then on.
    if (s.synced_trace) {
        s.synced_trace.reset();
        s.history.clear();
    }
}

// Returns nothing only if there are a structure, a subject and a cursor. The tab body dereferences
// all three on the strength of this, so a check dropped here would have to move there.
std::optional<std::string_view> why_empty_text(const wave::WaveModel& model, const WhyState& s, const WaveView& view) {
    if (!model.structure) return kNoStructureHint;
    if (s.history.empty()) return kWhySelectHint;
    if (!view.cursor) return kWhyCursorHint;
    return std::nullopt;
}

// Makes one row for each process that drives the subject: where it assigns the subject, the inputs
// with their values at the given time, and the indexes of the inputs that changed last.
std::vector<DriverRow> build_driver_rows(const wave::WaveModel& model, const wave::DesignStructure& st, uint32_t subject,
                                         uint64_t time) {
    VEXA_CHECK_INDEX(subject, st.signals.size(), "the subject signal");
    std::vector<DriverRow> rows;
    // The driver table may be shorter than the signal table; a signal beyond its end has no rows.
    if (subject >= st.drivers.size()) return rows;
    const bool deltas = model.delta_index.recorded;
    for (uint32_t p : st.drivers[subject]) {
        VEXA_CHECK_INDEX(p, st.processes.size(), "a driver of the subject");
        const wave::StructureProcess& proc = st.processes[p];
        DriverRow row;
        row.process = p;
        // A process can have several drive entries for one signal, so their positions are joined.
        for (const wave::DriveEntry& d : proc.drives)
            if (d.signal == subject) row.positions.insert(row.positions.end(), d.positions.begin(), d.positions.end());
        for (const wave::ReadEntry& r : proc.reads) {
            VEXA_CHECK_INDEX(r.signal, st.signals.size(), "a signal a process reads");
            // A signal without a trace has no recorded value to show, so it is left out. A process
            // may thus end up with no inputs, and its row is still kept.
            if (st.signals[r.signal].traces.empty()) continue;
            row.inputs.push_back(DriverInput{r.signal, r.wakes, insight_value_text(model, st.signals, r.signal, time, false)});
        }
        // The latest change among the inputs. Inputs without a change time take no part and cannot
        // be marked.
        std::optional<uint64_t> latest;
        for (const DriverInput& in : row.inputs)
            if (in.value.changed_at && (!latest || *in.value.changed_at > *latest)) latest = in.value.changed_at;
        if (latest) {
            // Several inputs can share that time. Changes at 5, 10 and 10 give the indexes 1 and
            // 2.
            for (size_t i = 0; i < row.inputs.size(); ++i)
                if (row.inputs[i].value.changed_at == latest) row.last_changed.push_back(i);
            // Deltas are looked up only to break a tie; a single latest input needs none.
            if (deltas && row.last_changed.size() >= 2) {
                std::optional<uint32_t> top;
                for (size_t i : row.last_changed) {
                    DriverInput& in = row.inputs[i];
                    // A signal may have several traces, and the highest delta among them counts
                    // for it.
                    std::optional<uint32_t> d;
                    for (uint32_t t : st.signals[in.signal].traces)
                        if (auto got = wave::last_change_delta(model, t, *latest); got && (!d || *got > *d)) d = got;
                    in.value.delta = d;
                    if (d && (!top || *d > *top)) top = d;
                }
                // Keeps the inputs of the highest delta: if the two tied above changed in deltas 0
                // and 3, only index 2 remains. Inputs without a known delta drop out too, but if
                // none has one the whole tie stays. The indexes stay valid because row.inputs
                // itself is not changed.
                if (top)
                    std::erase_if(row.last_changed, [&](size_t i) { return row.inputs[i].value.delta != top; });
            }
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// Runs after the widgets are drawn, since it lengthens or cuts the history they are drawn from.
void apply_why_actions(WhyState& s, const std::vector<WhyAction>& actions, WaveView& view, const wave::WaveModel& model,
                       const TraceVarIndex& vars) {
    for (const WhyAction& a : actions) {
        switch (a.kind) {
            case WhyAction::Kind::Explain: s.history.push_back(static_cast<uint32_t>(a.value)); break;
            case WhyAction::Kind::ReturnTo:
                // The value is the index of the entry that becomes the subject: 1 in a history of
                // four leaves two entries. The test lets resize only shorten, so an index at or
                // past the end changes nothing.
                if (s.history.size() > a.value + 1) s.history.resize(a.value + 1);
                break;
            case WhyAction::Kind::Reveal:
                if (model.structure)
                    reveal_in_waves(view, model, vars.first_var, model.structure->signals, static_cast<uint32_t>(a.value));
                break;
        }
    }
    // Revealing a signal can change the waves' selection. Without this line sync_why_subject would
    // see a new trace next frame and throw the history away.
    if (std::optional<uint32_t> t = selection_trace(view, model)) s.synced_trace = t;
}

// One process gives plain "Driven by", three give "Driven by 3 processes (resolved)". The tab
// shows a hint instead when there are none.
std::string driven_by_text(size_t drivers) {
    return drivers == 1 ? std::string("Driven by") : fmt::format("Driven by {} processes (resolved)", drivers);
}

// Empty if no change is known. The delta is added only where it was looked up, which for inputs
// means those that tied for the latest change.
std::string since_text(const wave::WaveModel& model, const InsightValue& v) {
    if (!v.changed_at) return {};
    return fmt::format("since {}{}", model_time_text(model, *v.changed_at), v.delta ? fmt::format(", delta {}", *v.delta) : "");
}

namespace {

// Draws the way from the first signal to the present one, wrapped over as many lines as it needs.
// The history entries index the signals directly, so the caller checks them first.
void history_row(const wave::DesignStructure& st, const WhyState& s, std::vector<WhyAction>& actions) {
    FlowRow row;
    const std::string back = fmt::format("{}  Back", icon_text(kBackGlyph));
    row.item(ImGui::CalcTextSize(back.c_str()).x + pt(8));
    ImGui::BeginDisabled(s.history.size() < 2);
    // A disabled button is never pressed, so size() - 2 is computed only with two or more entries
    // and cannot wrap around.
    if (ImGui::Button(back.c_str())) actions.push_back({WhyAction::Kind::ReturnTo, s.history.size() - 2});
    ImGui::EndDisabled();
    note_insight_item("Back");
    // ImGui reports no hover on disabled items unless asked to, and the tooltip should show then
    // as well.
    if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) ImGui::SetTooltip("Back to the signal before");
    for (size_t i = 0; i < s.history.size(); ++i) {
        if (i > 0) row.text("\u2039", Pal::Muted);
        const std::string leaf = leaf_name(st.signals[s.history[i]].name);
        row.item(ImGui::CalcTextSize(leaf.c_str()).x + pt(4));
        // The same leaf name can occur twice in the history; the index keeps the widget IDs apart.
        ImGui::PushID(static_cast<int>(i));
        const bool last = i + 1 == s.history.size();
        // The last entry is the present subject, so a click on it queues nothing.
        if (ImGui::Selectable(leaf.c_str(), last, ImGuiSelectableFlags_None, ImGui::CalcTextSize(leaf.c_str())) && !last)
            actions.push_back({WhyAction::Kind::ReturnTo, i});
        ImGui::PopID();
        note_insight_item(leaf);
        if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", full_name(st, s.history[i]).c_str());
    }
}

// Draws one driver inside a border. The contents form a group, so their height is known when the
// border is drawn.
void driver_group(const wave::WaveModel& model, const wave::DesignStructure& st, const DriverRow& row,
                  std::vector<WhyAction>& actions, std::vector<OpenSourceRequest>& requests) {
    const wave::StructureProcess& proc = st.processes[row.process];
    // Each driver has a table named "inputs" and similar links; the process index keeps their IDs
    // apart.
    ImGui::PushID(static_cast<int>(row.process));
    ImGui::BeginGroup();
    ImGui::Dummy(ImVec2(0, pt(2)));
    {
        FlowRow line;
        const std::string name = fmt::format("{}  {}", icon_text(kProcessGlyph), process_shown_name(proc.name));
        line.item(ImGui::CalcTextSize(name.c_str()).x);
        strong(name);
        line.text(wave::process_kind_text(proc.kind), Pal::Muted);
        if (proc.position) {
            // A rough width for the link, which decides only whether it moves to the next line.
            line.item(pt(60));
            open_source_at(st.files, proc.position->file, proc.position->line, requests);
        }
    }
    if (!row.positions.empty()) {
        FlowRow line;
        line.text("assigns it at", Pal::Muted);
        for (size_t i = 0; i < row.positions.size(); ++i) {
            line.item(pt(60));
            ImGui::PushID(static_cast<int>(i));
            open_source_at(st.files, row.positions[i].file, row.positions[i].line, requests);
            ImGui::PopID();
        }
    }
    if (row.inputs.empty()) {
        FlowRow::label(kReadsNothing, Pal::Muted);
    } else {
        ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(pt(5), pt(1.5f)));
        if (ImGui::BeginTable("inputs", 4, ImGuiTableFlags_SizingFixedFit)) {
            for (size_t i = 0; i < row.inputs.size(); ++i) {
                const DriverInput& in = row.inputs[i];
                ImGui::PushID(static_cast<int>(i));
                ImGui::TableNextRow();
                ImGui::TableNextColumn();
                const std::string full = full_name(st, in.signal);
                const std::string hover = in.wakes ? fmt::format("{}\nIt wakes the process. Click: why it has its value", full)
                                                   : fmt::format("{}\nClick: why it has its value", full);
                // Explain adds this input to the history, so the user can follow a value back from
                // signal to signal.
                if (clickable(leaf_name(st.signals[in.signal].name), hover))
                    actions.push_back({WhyAction::Kind::Explain, in.signal});
                ImGui::TableNextColumn();
                value_label(in.value.text, in.value.value_class);
                ImGui::TableNextColumn();
                const std::string since = since_text(model, in.value);
                FlowRow::label(since, Pal::Muted);
                // The list holds row indexes, not signals, and several inputs are marked when a
                // tie could not be broken.
                if (std::find(row.last_changed.begin(), row.last_changed.end(), i) != row.last_changed.end()) {
                    ImGui::SameLine();
                    ImGui::PushStyleColor(ImGuiCol_Text, pal(Pal::Accent));
                    strong("changed last");
                    ImGui::PopStyleColor();
                    // Refers to the marker's text; the second copy that strong draws is no item
                    // and does not disturb this.
                    if (ImGui::IsItemHovered())
                        ImGui::SetTooltip("Of what the process reads, this changed last: most likely what gave the value");
                }
                ImGui::TableNextColumn();
                if (show_in_waves_button(in.signal)) actions.push_back({WhyAction::Kind::Reveal, in.signal});
                ImGui::PopID();
            }
            ImGui::EndTable();
        }
        ImGui::PopStyleVar();
    }
    ImGui::Dummy(ImVec2(0, pt(2)));
    ImGui::EndGroup();
    // After EndGroup the whole group counts as the last item, so this is its rectangle. The right
    // edge comes from the window instead, which lines up the borders of all drivers whatever their
    // contents.
    const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
    ImGui::GetWindowDrawList()->AddRect(ImVec2(a.x - pt(6), a.y - pt(2)), ImVec2(ImGui::GetWindowPos().x + ImGui::GetWindowWidth() - pt(10), b.y + pt(2)),
                                        pal(Pal::Border), ImGui::GetStyle().FrameRounding);
    ImGui::Dummy(ImVec2(0, pt(8)));
    ImGui::PopID();
}

}  // namespace

// One frame of the tab: sync the subject, stop with a hint if something is missing, collect the
// rows, draw, then apply the clicks.
void why_tab_body(InsightState& state, const wave::WaveModel& model, WaveView& view, uint64_t generation,
                  std::vector<OpenSourceRequest>& requests) {
    begin_insight_frame(state, model, generation);
    WhyState& s = state.why;
    if (model.structure) sync_why_subject(s, view, model);
    if (std::optional<std::string_view> hint = why_empty_text(model, s, view)) {
        insight_hint(*hint);
        return;
    }
    const wave::DesignStructure& st = *model.structure;
    // Copied, as the history may grow or shrink at the end of this function.
    const uint32_t subject = s.history.back();
    const uint64_t t = *view.cursor;
    // Everything that checks indexes runs before the widgets.
    VEXA_CHECK_INDEX(subject, st.signals.size(), "the subject signal");
    for (uint32_t h : s.history) VEXA_CHECK_INDEX(h, st.signals.size(), "a signal of the history");
    const std::vector<DriverRow> rows = build_driver_rows(model, st, subject, t);
    // Unlike the inputs, the subject asks for its delta whenever deltas were recorded.
    const InsightValue v = insight_value_text(model, st.signals, subject, t, model.delta_index.recorded);
    state.trace_text[0] = fmt::format("insight why {} {}", shown_name(st.signals[subject].name), rows.size());

    std::vector<WhyAction> actions;
    history_row(st, s, actions);
    ImGui::Separator();
    ImGui::BeginChild("why-scroll");
    {
        FlowRow line;
        const std::string name = full_name(st, subject);
        line.item(ImGui::CalcTextSize(name.c_str()).x);
        strong(name);
        line.text("=", Pal::Text);
        // The dash is chosen before measuring, so the width given to the row is that of the text
        // really drawn.
        const std::string_view shown = v.text.empty() ? std::string_view("\u2014") : std::string_view(v.text);
        line.item(ImGui::CalcTextSize(shown.data(), shown.data() + shown.size()).x);
        value_label(shown, v.value_class);
        if (v.changed_at) line.text(since_text(model, v), Pal::Muted);
        line.item(pt(20));
        if (show_in_waves_button(subject)) actions.push_back({WhyAction::Kind::Reveal, subject});
    }
    FlowRow::label(fmt::format("at {}", model_time_text(model, t)), Pal::Muted);
    ImGui::Dummy(ImVec2(0, pt(6)));
    if (rows.empty()) {
        insight_hint(kNoDriverHint);
    } else {
        FlowRow::label(driven_by_text(rows.size()), Pal::Muted);
        for (const DriverRow& row : rows) driver_group(model, st, row, actions, requests);
    }
    // ImGui wants EndChild whatever BeginChild returned, so the call does not depend on a
    // condition.
    ImGui::EndChild();
    apply_why_actions(s, actions, view, model, state.vars);
}

// ---- Deltas ----

DeltaStepChoice choose_delta_step(const wave::WaveModel& model, const WaveView& view) {
    // Finds the step to show and its neighbours. If hint is set, the caller shows it and must not
    // use the steps.
    DeltaStepChoice c;
    if (!model.delta_index.recorded) {
        c.hint = kNoDeltasHint;
        return c;
    }
    if (!view.cursor) {
        c.hint = kDeltasCursorHint;
        return c;
    }
    c.cursor = *view.cursor;
    // The step may lie at the cursor itself or before it. With steps at 0, 10 and 20 and the
    // cursor at 15 it is 10, its neighbours being 0 and 20.
    const std::optional<uint64_t> step = wave::previous_delta_time(model, c.cursor);
    if (!step) {
        c.hint = kNothingUpToCursor;
        return c;
    }
    c.step = *step;
    // Asking from step - 1 leaves out the step itself. At step 0 the subtraction would wrap around
    // to the largest number, and nothing comes earlier anyway.
    if (c.step > 0) c.previous = wave::previous_delta_time(model, c.step - 1);
    c.next = wave::next_delta_time(model, c.step);
    return c;
}

// Reads the step's deltas unless the last read still holds, and tells whether it read. The end
// time, the trace count and the generation are compared along with the step, so a recording that
// has grown or been replaced is read again.
bool refresh_deltas(DeltasState& s, const wave::WaveModel& model, uint64_t step, uint64_t generation) {
    if (s.read != DeltasState::Read::NotYet && s.step == step && s.end_time == model.end_time &&
        s.trace_count == model.traces.size() && s.generation == generation)
        return false;
    std::optional<wave::StepDeltas> got = wave::read_step_deltas(model, step, kDeltaRowsShown, kOpenSectionRows);
    // An empty result is remembered as Nothing, different from NotYet, so a step without data is
    // not read again every frame.
    s.read = got ? DeltasState::Read::Cycles : DeltasState::Read::Nothing;
    s.deltas = got ? std::move(*got) : wave::StepDeltas{};
    s.step = step;
    s.end_time = model.end_time;
    s.trace_count = model.traces.size();
    s.generation = generation;
    ++s.reads;
    return true;
}

// Only delta 0 of time 0 is the initialization; delta 0 of a later step is "Delta 0".
std::string delta_title(uint64_t step, uint32_t delta) {
    return step == 0 && delta == 0 ? std::string("Initialization") : fmt::format("Delta {}", delta);
}

// Forms, for instance, "Delta 1: 1 change, 3 processes ran". The counts are totals, also for a
// cycle whose rows have not been read.
std::string delta_header(uint64_t step, const wave::StepCycle& c) {
    return fmt::format("{}: {} {}, {} {} ran", delta_title(step, c.delta), c.change_count,
                       c.change_count == 1 ? "change" : "changes", c.process_count,
                       c.process_count == 1 ? "process" : "processes");
}

// Changes and processes count together. The same limit is passed to read_step_deltas, so what
// starts open here and what is read at once there are decided by one number.
bool delta_section_open(const wave::StepCycle& c) { return c.change_count + c.process_count <= kOpenSectionRows; }

// The count is the cycle's total and not the length of the stored list; a total equal to the limit
// needs no such line.
std::string more_rows_text(size_t count) {
    return count > kDeltaRowsShown ? fmt::format("and {} more", count - kDeltaRowsShown) : std::string();
}

// Falls back to the trace's number when no variable is known for it, so the row can still be told
// apart.
std::string change_label(const wave::WaveModel& model, const TraceVarIndex& vars, uint32_t trace) {
    if (trace < vars.first_var.size() && vars.first_var[trace]) return wave::signal_path(model, *vars.first_var[trace]);
    return fmt::format("signal {}", trace);
}

std::string step_title(const wave::WaveModel& model, uint64_t step) {
    return fmt::format("Time step {}", model_time_text(model, step));
}

// Empty when the cursor stands on the step, where the note would say nothing new.
std::string cursor_note(const wave::WaveModel& model, uint64_t step, uint64_t cursor) {
    return step == cursor ? std::string() : fmt::format("(the last before the cursor at {})", model_time_text(model, cursor));
}

// A trace without a variable has no row to select, so a click on its numbered label does nothing.
void select_trace_row(WaveView& view, const wave::WaveModel& model, const TraceVarIndex& vars, uint32_t trace) {
    if (trace >= vars.first_var.size() || !vars.first_var[trace]) return;
    select_var_row(view, model, *vars.first_var[trace]);
}

namespace {

// A missing value is shown as a dash, which keeps the arrow between before and after in place.
void delta_value(const std::optional<wave::OwnedValue>& v) {
    if (!v) {
        FlowRow::label("\u2014", Pal::Text);
        return;
    }
    const wave::TraceValue tv = v->view();
    value_label(insight_format(tv), class_of(tv));
}

// The deltas can be shown without a design structure; a process then goes by its number, as does
// one the structure does not hold.
std::string process_label(const wave::WaveModel& model, uint32_t p) {
    const wave::DesignStructure* st = model.structure.get();
    if (!st || p >= st->processes.size()) return fmt::format("{}  process {}", icon_text(kProcessGlyph), p);
    return fmt::format("{}  {}", icon_text(kProcessGlyph), process_shown_name(st->processes[p].name));
}

// Draws one cycle as a section that folds. It may fill the cycle's rows in deltas, and reports a
// clicked trace through clicked instead of changing the selection while the list is being drawn.
void delta_section(const wave::WaveModel& model, const TraceVarIndex& vars, wave::StepDeltas& deltas, size_t index,
                   std::optional<uint32_t>& clicked, std::vector<OpenSourceRequest>& requests) {
    const uint64_t step = deltas.time;
    const std::string header = delta_header(step, deltas.cycles[index]);
    // A reference, so rows filled in further down show up in this same frame. That needs
    // fill_step_cycle to leave the cycles vector in place.
    const wave::StepCycle& c = deltas.cycles[index];
    capture_text(header);
    // Step and delta together make the ID, so sections of different steps do not share their open
    // state.
    ImGui::PushID(fmt::format("delta-{}-{}", step, c.delta).c_str());
    // Sets just the starting state; with ImGuiCond_Once a section the user has opened or closed
    // stays that way.
    ImGui::SetNextItemOpen(delta_section_open(c), ImGuiCond_Once);
    const bool open = ImGui::CollapsingHeader(header.c_str());
    note_insight_item(header, false);
    // A big cycle starts closed and is read when it is first opened.
    if (open && !c.filled) wave::fill_step_cycle(model, deltas, index, kDeltaRowsShown);
    if (open) {
        ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(pt(6), pt(1)));
        if (!c.changes.empty() && ImGui::BeginTable("changes", 2, ImGuiTableFlags_SizingFixedFit)) {
            for (size_t i = 0; i < c.changes.size(); ++i) {
                const wave::StepChange& ch = c.changes[i];
                ImGui::PushID(static_cast<int>(i));
                ImGui::TableNextRow();
                ImGui::TableNextColumn();
                if (clickable(change_label(model, vars, ch.trace), "Select it in the waves")) clicked = ch.trace;
                ImGui::TableNextColumn();
                delta_value(ch.before);
                ImGui::SameLine();
                FlowRow::label("\u2192", Pal::Muted);
                ImGui::SameLine();
                delta_value(ch.after);
                ImGui::PopID();
            }
            ImGui::EndTable();
        }
        ImGui::PopStyleVar();
        // Compared with the total, so the line also tells of changes that were not kept in
        // c.changes.
        if (const std::string more = more_rows_text(c.change_count); !more.empty()) FlowRow::label(more, Pal::Muted);
        if (c.process_count > 0) {
            ImGui::Dummy(ImVec2(0, pt(2)));
            FlowRow::label("Ran:", Pal::Muted);
            const wave::DesignStructure* st = model.structure.get();
            for (size_t i = 0; i < c.processes.size(); ++i) {
                const uint32_t p = c.processes[i];
                ImGui::PushID(static_cast<int>(i));
                FlowRow::label(process_label(model, p), Pal::Text);
                // Kind and source position need the structure; without it the label from
                // process_label stands alone.
                if (st && p < st->processes.size()) {
                    ImGui::SameLine();
                    FlowRow::label(wave::process_kind_text(st->processes[p].kind), Pal::Muted);
                    if (const auto& pos = st->processes[p].position) {
                        ImGui::SameLine();
                        open_source_at(st->files, pos->file, pos->line, requests);
                    }
                }
                ImGui::PopID();
            }
            if (const std::string more = more_rows_text(c.process_count); !more.empty()) FlowRow::label(more, Pal::Muted);
        }
    }
    ImGui::PopID();
}

}  // namespace

// Chooses the step once at the top and draws with that choice. Moving the cursor through a button
// takes effect in the next frame.
void deltas_tab_body(InsightState& state, const wave::WaveModel& model, WaveView& view, uint64_t generation,
                     std::vector<OpenSourceRequest>& requests) {
    begin_insight_frame(state, model, generation);
    const DeltaStepChoice c = choose_delta_step(model, view);
    if (c.hint) {
        insight_hint(*c.hint);
        return;
    }
    // The header.
    {
        ImGui::BeginDisabled(!c.previous);
        // The second test guards the dereference by itself, without leaning on the button being
        // disabled.
        if (ImGui::Button(icon_text(kBackGlyph).c_str()) && c.previous) view.cursor = *c.previous;
        ImGui::EndDisabled();
        note_insight_item("The time step before", false);
        if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) ImGui::SetTooltip("The time step before");
        ImGui::SameLine();
        ImGui::BeginDisabled(!c.next);
        if (ImGui::Button(icon_text(kNextGlyph).c_str()) && c.next) view.cursor = *c.next;
        ImGui::EndDisabled();
        note_insight_item("The time step after", false);
        if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) ImGui::SetTooltip("The time step after");
        ImGui::SameLine();
        strong(step_title(model, c.step));
        if (const std::string note = cursor_note(model, c.step, c.cursor); !note.empty()) {
            ImGui::SameLine();
            FlowRow::label(note, Pal::Muted);
        }
    }
    ImGui::Separator();
    DeltasState& d = state.deltas;
    // Has to come before the cycles are used below, since the state may still hold those of
    // another step.
    refresh_deltas(d, model, c.step, generation);
    state.trace_text[1] = fmt::format("insight deltas {} {}", model_time_text(model, c.step),
                                      d.read == DeltasState::Read::Cycles ? d.deltas.cycles.size() : 0);
    if (d.read != DeltasState::Read::Cycles) {
        insight_hint(kNothingRecordedHint);
        return;
    }
    std::optional<uint32_t> clicked;
    ImGui::BeginChild("deltas-scroll");
    // The cycles are passed as the stored ones, not a copy, so rows read on first opening are kept
    // until the next refresh.
    for (size_t i = 0; i < d.deltas.cycles.size(); ++i) delta_section(model, state.vars, d.deltas, i, clicked, requests);
    ImGui::EndChild();
    // Done after the loop, so the selection changes once the whole list is drawn.
    if (clicked) select_trace_row(view, model, state.vars, *clicked);
}

}  // namespace vexa::gui
