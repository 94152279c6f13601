// The state of the Waves tab: the rows on screen as a tree, the picked rows, the cursors and
// the time window.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "gui/wave_view/expr.h"
#include "wave/format.h"
#include "wave/wave_model.h"

namespace vexa::gui {

enum class AnalogRange : uint8_t { Whole, Shown, Fixed };
enum class AnalogStyle : uint8_t { Steps = 0, Lines = 1 };
struct AnalogSettings {
    AnalogRange range = AnalogRange::Whole;
    double min = 0.0, max = 1.0;  // Fixed
    AnalogStyle style = AnalogStyle::Steps;
    bool operator==(const AnalogSettings&) const = default;
};

struct WaveRow {
    std::string label;  // a signal's or scope's path, a group's name, an expression
    std::optional<uint32_t> var;
    std::optional<uint32_t> scope;
    std::optional<uint32_t> bit;  // 0 = the leftmost element of `var`
    bool is_group = false;
    bool is_divider = false;
    bool is_expression = false;
    bool open = false;
    uint8_t depth = 0;
    uint8_t height = 1;
    std::vector<WaveRow> folded_rows;  // a closed group's members
    wave::Radix radix = wave::Radix::of(wave::RadixKind::Hex);
    std::optional<std::array<uint8_t, 3>> color;
    std::optional<AnalogSettings> analog;
};

struct Marker {
    std::string name;
    uint64_t time = 0;
};

// Which derived change list a row shows: an expression's text, a vector's element, a scope.
struct TraceKey {
    enum class Kind : uint8_t { Expression, Bit, Scope };
    Kind kind = Kind::Bit;
    std::string text;   // Expression
    uint32_t index = 0;  // Bit: the var; Scope: the scope
    uint32_t bit = 0;
    auto operator<=>(const TraceKey&) const = default;
};

// A change list built from other traces a bounded step at a time.
struct DerivedTrace {
    wave::Trace trace;
    std::vector<uint32_t> sources;
    std::vector<uint64_t> consumed;
    std::optional<std::string> error;
    // Expression rows: the bound expression, each source's current value, the last evaluation.
    std::shared_ptr<const CompiledExpression> expression;
    std::vector<ExprValue> source_values;
    std::optional<uint64_t> last_time;
};

// What a value search looks for.
struct SearchQuery {
    enum class Kind : uint8_t { Unknown, HighImpedance, Number, Pattern };
    Kind kind = Kind::Pattern;
    __int128 value = 0;      // Number
    bool is_signed = false;  // Number
    std::string text;        // Pattern, in normal form
    bool operator==(const SearchQuery&) const = default;
};

// A search under way; the row is found again by label and bit at each step.
struct SearchJob {
    SearchQuery query;
    uint64_t next_change = 0;  // forward: the next change to look at; backward: one past it
    std::string label;
    std::optional<uint32_t> bit;
    wave::Radix radix;
    bool forward = true;
    // The cursor time, while a derived list does not reach it yet and the start waits.
    std::optional<uint64_t> wait_from;
};

// The floating editor of an expression row's text.
struct ExprEditor {
    enum class Check : uint8_t { Pending, Ok, Error };
    bool open = false;
    bool focus = false;
    std::string text;
    uint64_t row = 0;                     // with old_text: the row being changed
    std::optional<std::string> old_text;  // none for a new expression
    std::string check_text;
    Check check = Check::Pending;
    std::string check_message;  // Ok: "1 bit", "8 bits", "a real"; Error: the message
};

struct WaveArea {
    float x0 = std::numeric_limits<float>::infinity(), y0 = std::numeric_limits<float>::infinity();
    float x1 = -std::numeric_limits<float>::infinity(), y1 = -std::numeric_limits<float>::infinity();
};

// Keys of the analog caches: the row's label, its radix word, its bit, and for blocks the first
// change of the page with the page's change count (the last page of a growing file grows).
struct AnalogCacheKey {
    std::string label;
    std::string radix;
    std::optional<uint32_t> bit;
    uint64_t page_first = 0;
    uint64_t page_count = 0;
    auto operator<=>(const AnalogCacheKey&) const = default;
};
struct AnalogBlock {
    uint64_t first_time = 0, last_time = 0;
    double min = 0, max = 0, last = 0;
    uint8_t non_number = 0;
};
struct AnalogRangeEntry {
    uint64_t count = 0;
    double min = 0, max = 0;
};

struct WaveView {
    std::vector<WaveRow> rows;
    std::optional<uint64_t> focus_row;
    std::set<uint64_t> picked;
    std::optional<uint64_t> dragged_row;
    std::optional<uint64_t> cursor;
    std::optional<uint64_t> cursor2;
    std::vector<Marker> markers;
    double view_start = 0.0;
    double ticks_per_pixel = 1.0;
    uint64_t end_time = 0;
    bool fit_pending = true;
    std::optional<std::pair<double, double>> fitted_view;
    float canvas_width = 800.0f;
    bool canvas_known = false;  // a frame has laid the canvas out
    // A setup's window (first tick, ticks across) waiting for the canvas width.
    std::optional<std::pair<double, double>> pending_window;
    float scroll_y = 0.0f;
    float name_width = 200.0f;
    float value_width = 110.0f;
    std::vector<float> row_tops{0.0f};
    WaveArea last_area;
    uint64_t last_area_frame = 0;
    std::string search_text;
    bool search_open = false;
    bool search_focus = false;
    std::optional<std::string> search_message;
    std::optional<SearchJob> search_job;
    ExprEditor expr_editor;
    std::map<TraceKey, DerivedTrace> derived_traces;
    // Milliseconds the expression rows may take a frame (infinity: the step's allowance alone).
    double expression_slice_ms = 8.0;
    std::map<AnalogCacheKey, AnalogRangeEntry> analog_range_cache;
    std::map<AnalogCacheKey, std::vector<AnalogBlock>> analog_block_cache;
    // Every 64th time of the open part of long model traces, by trace index: dense runs find a
    // pixel's change in a list that stays in cache. Checked against the trace every frame.
    std::map<uint32_t, std::vector<uint64_t>> time_samples;
};

WaveView new_wave_view();
// Drops what holds indexes of the model the view was drawing (derived lists, analog caches,
// time samples, a pending search): a model was installed in its place.
void forget_model_caches(WaveView& view);
// A new view that keeps the two column widths.
void reset_wave_view(WaveView& view);
// The row showing the whole signal, appended (and focused) when there is none. Its radix is the
// one the type asks for, else Hex.
uint64_t add_signal_row(WaveView& view, const wave::WaveModel& model, uint32_t var);
// A scope row, appended and focused unless one is shown already.
void add_scope_row(WaveView& view, const wave::WaveModel& model, uint32_t scope);
// The picked rows and the focus row, ascending, without repeats or indexes past the end.
std::vector<uint64_t> picked_rows(const WaveView& view);
void remove_picked_rows(WaveView& view);
// Closes an open group (its members go into folded_rows) or opens a closed one.
void toggle_row_open(WaveView& view, uint64_t row);
// The end (exclusive) of row i's subtree: the first later row not deeper than it.
uint64_t subtree_end(const std::vector<WaveRow>& rows, uint64_t i);

struct ScopeChild {
    enum class Kind : uint8_t { Signal, Scope };
    Kind kind = Kind::Signal;
    uint32_t index = 0;
    bool operator==(const ScopeChild&) const = default;
};
// A scope's signals and the child scopes that hold a signal, in the order of their first signal.
std::vector<ScopeChild> scope_children(const wave::WaveModel& model, uint32_t scope);

// The change list a row shows: the model's trace of a plain signal row, the derived list of a bit,
// scope or expression row (none while it is absent or holds an error).
const wave::Trace* row_trace(const WaveView& view, const wave::WaveModel& model, uint64_t row);
// The derived-list key of a row, none for rows that show the model's own trace or none at all.
std::optional<TraceKey> row_trace_key(const WaveRow& row);

// Finds each row's signal (or composite scope) again by its label in a new model; rows found in
// neither stay as missing signals. Group, divider and expression rows stay as they are.
void rebind_rows(std::vector<WaveRow>& rows, const wave::WaveModel& model);

// A package: kind "package", or a direct child of the root named ...pkg, ..._pack, ..._package.
bool is_package_scope(const wave::WaveModel& model, uint32_t scope);
// The child scopes that are not composite signals, in stored order.
std::vector<uint32_t> plain_child_scopes(const wave::WaveModel& model, uint32_t scope);

}  // namespace vexa::gui
