// The state of the Waves tab: the rows on screen as a tree, the picked rows, the cursors and
// the time window.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "wave/format.h"
#include "wave/wave_model.h"

namespace vexa::gui {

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
};

struct Marker {
    std::string name;
    uint64_t time = 0;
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
    float scroll_y = 0.0f;
    float name_width = 200.0f;
    float value_width = 110.0f;
    std::string search_text;
    bool search_open = false;
};

WaveView new_wave_view();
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

// Finds each row's signal (or composite scope) again by its label in a new model; rows found in
// neither stay as missing signals. Group, divider and expression rows stay as they are.
void rebind_rows(std::vector<WaveRow>& rows, const wave::WaveModel& model);

// A package: kind "package", or a direct child of the root named ...pkg, ..._pack, ..._package.
bool is_package_scope(const wave::WaveModel& model, uint32_t scope);
// The child scopes that are not composite signals, in stored order.
std::vector<uint32_t> plain_child_scopes(const wave::WaveModel& model, uint32_t scope);

}  // namespace vexa::gui
