// What the three insight tabs (Why, Dataflow, Deltas) share: their state in the application, the
// table from a trace to the first variable that shows it, the value text of a design signal, and
// the ways out of the tabs (source links, "Show it in the waves").
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gui/hierarchy.h"  // OpenSourceRequest
#include "gui/wave_view/wave_view.h"
#include "wave/delta_read.h"
#include "wave/format.h"
#include "wave/structure.h"
#include "wave/wave_model.h"

namespace vexa::gui {

enum class ValueClass : uint8_t { Clean = 0, Metavalue = 1, HighImpedance = 2 };

// The value of one design signal at one time.
struct InsightValue {
    std::optional<uint64_t> changed_at;  // the newest change at or before the time
    std::string text;
    std::optional<wave::OwnedValue> value;  // only for a signal of exactly one trace
    std::optional<uint32_t> delta;
    ValueClass value_class = ValueClass::Clean;
};

// From a trace to the lowest-numbered variable that shows it, kept in step with the open model.
// The key holds the session's model generation, so a model installed at a freed address with the
// same counts still rebuilds the table.
struct TraceVarIndex {
    std::vector<std::optional<uint32_t>> first_var;
    const wave::WaveModel* model = nullptr;
    uint64_t generation = UINT64_MAX;
    uint64_t var_count = UINT64_MAX;
    uint64_t trace_count = UINT64_MAX;
    std::string last_var_path;
};
// Rebuilds the table when the key differs; true when it did.
bool sync_trace_vars(TraceVarIndex& index, const wave::WaveModel& model, uint64_t generation);

struct WhyState {
    std::vector<uint32_t> history;  // signal indexes; the last is the subject
    std::optional<uint32_t> synced_trace;
};

struct NodeKey {
    uint32_t kind = 0;  // 0 signal, 1 process
    uint32_t id = 0;
    friend bool operator==(const NodeKey&, const NodeKey&) = default;
};

struct DataflowState {
    std::vector<NodeKey> history;
    std::optional<uint32_t> synced_trace;
    float pan[2] = {0, 0};
    float zoom = 1.0f;
    bool schematic = false;
    bool fit_pending = true;
    // The canvas press in progress (window coordinates), for telling a click from a drag.
    std::optional<std::pair<float, float>> press;
    int press_clicks = 0;  // the primary button's click count at the press
};

// The delta cycles of the shown step, read again when the step, the end time, the trace count or
// the model generation changes.
struct DeltasState {
    enum class Read : uint8_t { NotYet, Nothing, Cycles };
    Read read = Read::NotYet;
    uint64_t step = 0;
    uint64_t end_time = 0;
    uint64_t trace_count = 0;
    uint64_t generation = 0;
    wave::StepDeltas deltas;
    uint64_t reads = 0;  // how many times the cache was filled (for tests)
};

struct InsightState {
    WhyState why;
    DataflowState dataflow;
    TraceVarIndex vars;
    DeltasState deltas;
    uint64_t generation = UINT64_MAX;  // the model generation the histories belong to
    std::optional<std::string> fault[3];  // Why, Dataflow, Deltas: the fault that stopped it, until the next model
    std::string trace_text[4];  // the last "insight ..." line of why, deltas, dataflow, schematic
    std::string trace_written[4];  // ... as last written to the trace
};

// Once per tab body: a model of another generation clears the histories, the followed traces, the
// Deltas cache and the faults (they hold indexes of the old recording); then syncs the table.
void begin_insight_frame(InsightState& state, const wave::WaveModel& model, uint64_t generation);

// The value text and class of design signal `signal` at `time`.
InsightValue insight_value_text(const wave::WaveModel& model, const std::vector<wave::StructureSignal>& signals,
                                uint32_t signal, uint64_t time, bool want_delta);

// The trace of the Waves tab's selected row: a signal or bit row's variable, a scope row's first
// variable below it; none for other rows, no selection or a row whose variable the model lacks.
std::optional<uint32_t> selection_trace(const WaveView& view, const wave::WaveModel& model);

// Selects, or adds and selects, the Waves tab's row that shows the design signal.
void reveal_in_waves(WaveView& view, const wave::WaveModel& model, const std::vector<std::optional<uint32_t>>& first_var,
                     const std::vector<wave::StructureSignal>& signals, uint32_t signal);
// Selects the first row that shows `var`'s trace whole, else adds a row for it.
void select_var_row(WaveView& view, const wave::WaveModel& model, uint32_t var);

// A source link's text and hover text: "top.vhd:42", "Open C:\src\top.vhd at line 42".
struct SourceLinkText {
    std::string path, text, hover;
};
SourceLinkText source_link(const std::vector<std::string>& files, uint32_t file, uint32_t line);

// The leaf of a name (after its last '/'); "(protected)" for an empty name.
std::string leaf_name(std::string_view name);
std::string_view shown_name(std::string_view name);  // "(protected)" for an empty name
std::string_view process_shown_name(std::string_view name);  // "a protected process" for an empty one
// The first `n` code points of a UTF-8 text, and its code point count.
std::string first_code_points(std::string_view text, uint64_t n);
// A time in model units as format_time writes it.
std::string model_time_text(const wave::WaveModel& model, uint64_t time);
// The display text of a value: binary under 9 logic elements, else hexadecimal.
std::string insight_format(const wave::TraceValue& value);
ValueClass class_of(const wave::TraceValue& value);

// The texts the tabs show.
inline constexpr std::string_view kNoStructureHint =
    "This waveform holds values only, not the design's structure (which processes drive and read each signal), so "
    "its values cannot be explained here. VCD files and recordings made by earlier versions are like that: run the "
    "simulation again from here, or record it with `vexa --wave FILE`.";
inline constexpr std::string_view kMissingSourceNotice = "The recording does not name this source file.";
inline constexpr std::string_view kInternalErrorHint = "This view stopped on an internal error: {}";

// Widgets (ImGui), drawn inside a tab body.
void insight_hint(std::string_view text);
// A source link; a click appends a request.
void open_source_at(const std::vector<std::string>& files, uint32_t file, uint32_t line,
                    std::vector<OpenSourceRequest>& requests);
// The small "Show it in the waves" button; true when clicked.
bool show_in_waves_button(uint32_t signal);
// Notes an item the scripts may click by its label and captures its text.
void note_insight_item(std::string_view label, bool capture = true);

}  // namespace vexa::gui
