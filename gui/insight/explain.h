// The Why tab (the drivers of a signal and what they read at the cursor) and the Deltas tab (the
// delta cycles of the time step at the cursor). What they decide is plain data, drawn by the
// tab bodies with ImGui.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gui/insight/mod.h"

namespace vexa::gui {

// ---- Why ----

struct WhyAction {
    enum class Kind : uint8_t { Explain = 0, ReturnTo = 1, Reveal = 2 };
    Kind kind = Kind::Explain;
    uint64_t value = 0;  // a signal, or a history index for ReturnTo
};

struct DriverInput {
    uint32_t signal = 0;
    bool wakes = false;
    InsightValue value;
};
struct DriverRow {
    uint32_t process = 0;
    std::vector<wave::SourcePos> positions;
    std::vector<DriverInput> inputs;
    std::vector<size_t> last_changed;  // indexes into inputs
};

// The subject taken over from the waves' selection (steps 2 to 4 of each frame).
void sync_why_subject(WhyState& state, const WaveView& view, const wave::WaveModel& model);
// One row per driver of `subject`, with its inputs at `time` and the ones that changed last.
std::vector<DriverRow> build_driver_rows(const wave::WaveModel& model, const wave::DesignStructure& st,
                                         uint32_t subject, uint64_t time);
void apply_why_actions(WhyState& state, const std::vector<WhyAction>& actions, WaveView& view,
                       const wave::WaveModel& model, const TraceVarIndex& vars);
// The empty state's text in its order of precedence, or none when the tab shows a subject.
std::optional<std::string_view> why_empty_text(const wave::WaveModel& model, const WhyState& state,
                                               const WaveView& view);
// "Driven by" or "Driven by {} processes (resolved)".
std::string driven_by_text(size_t drivers);
// "since {}{}": the change's time and ", delta {}" when known.
std::string since_text(const wave::WaveModel& model, const InsightValue& v);

inline constexpr std::string_view kWhySelectHint = "Select a signal in the waves: this shows why it has its value at the cursor.";
inline constexpr std::string_view kWhyCursorHint =
    "Place the cursor in the waves: this shows why the signal has its value there.";
inline constexpr std::string_view kNoDriverHint =
    "No process drives it: it has the value it was declared with, or it is an input of the top level, or a value "
    "forced on it.";
inline constexpr std::string_view kReadsNothing = "It reads no signal: its value comes from the process itself.";

// The tab's body: syncs the table, draws the content, applies the actions.
void why_tab_body(InsightState& state, const wave::WaveModel& model, WaveView& view, uint64_t generation,
                  std::vector<OpenSourceRequest>& requests);

// ---- Deltas ----

inline constexpr size_t kDeltaRowsShown = 500;
inline constexpr size_t kOpenSectionRows = 200;  // a section with more changes and processes starts closed
inline constexpr std::string_view kNoDeltasHint =
    "This recording has no delta cycles: it keeps only each signal's last value of a time step. Simulations run from "
    "here record them; on the command line, `vexa --wave FILE` does (unless `--wave-deltas off`). VCD files never "
    "have them.";
inline constexpr std::string_view kDeltasCursorHint =
    "Place the cursor in the waves: this shows its time step delta cycle by delta cycle.";
inline constexpr std::string_view kNothingUpToCursor = "Nothing happened up to the cursor.";
inline constexpr std::string_view kNothingRecordedHint = "Nothing was recorded at this time.";

// The time step the tab shows, with its neighbours, or the empty state's text.
struct DeltaStepChoice {
    std::optional<std::string_view> hint;
    uint64_t step = 0, cursor = 0;
    std::optional<uint64_t> previous, next;
};
DeltaStepChoice choose_delta_step(const wave::WaveModel& model, const WaveView& view);
// Reads the step's cycles unless the cache holds them for this step, end time, trace count and
// generation; true when it read.
bool refresh_deltas(DeltasState& state, const wave::WaveModel& model, uint64_t step, uint64_t generation);
// "Initialization" or "Delta {}"; "{}: {} change(s), {} process(es) ran"; open at most 200 rows.
std::string delta_title(uint64_t step, uint32_t delta);
std::string delta_header(uint64_t step, const wave::StepCycle& cycle);
bool delta_section_open(const wave::StepCycle& cycle);
// "and {} more" past 500, else "".
std::string more_rows_text(size_t count);
// A change's signal: its first variable's path, else "signal {}".
std::string change_label(const wave::WaveModel& model, const TraceVarIndex& vars, uint32_t trace);
// "Time step {}", and "(the last before the cursor at {})" when the cursor is elsewhere.
std::string step_title(const wave::WaveModel& model, uint64_t step);
std::string cursor_note(const wave::WaveModel& model, uint64_t step, uint64_t cursor);
// The clicked change's trace: its first variable's row selected, or added. Nothing for an unshown trace.
void select_trace_row(WaveView& view, const wave::WaveModel& model, const TraceVarIndex& vars, uint32_t trace);

void deltas_tab_body(InsightState& state, const wave::WaveModel& model, WaveView& view, uint64_t generation,
                     std::vector<OpenSourceRequest>& requests);

}  // namespace vexa::gui
