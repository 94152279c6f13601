#pragma once
// Assignment targets, waveforms and the static length check of assigned values.

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "vhdl-sema/analyze/analyzer.h"
#include "vhdl-sema/seq_stmt.h"

namespace vexa::sema {

// The analysed target of `:=` (is_variable) or `<=`; none after a diagnostic.
std::optional<ExprId> analyze_assignment_target(Analyzer& a, const NodeRef& target,
                                                bool is_variable);
// Whether an analysed target may be assigned; false after one diagnostic at `at`.
bool check_assignment_target(Analyzer& a, const NodeRef& at, ExprId target, bool is_variable);
// The same for a target analysed as an aggregate of the value's type.
bool analyze_aggregate_target(Analyzer& a, const NodeRef& at, ExprId target, bool is_variable);
// True when the current region lies in a subprogram that is not inside a process and `decl` is
// not a formal parameter of it (or of a subprogram around it).
bool is_foreign_to_subprogram(const Analyzer& a, DeclId decl);
// Reports a value whose static length differs from the constrained length of `target_type`.
void check_value_length(Analyzer& a, const NodeRef& at, TypeId target_type, ExprId value,
                        const char* lrm = "10.6.2.1");

// The identity of the object part a name denotes: its root declaration and one step per static
// index (integer) or element selection (the complement of the element's number).
struct TargetPathKey {
    DeclId root;
    std::vector<int64_t> steps;
    friend bool operator==(const TargetPathKey&, const TargetPathKey&) = default;
};
std::optional<TargetPathKey> target_path_key(const Analyzer& a, ExprId name);

// The elements of a waveform for a target of `target_type`; empty for `unaffected`; none when a
// value failed to analyse.
std::optional<Waveform> analyze_waveform(Analyzer& a, const NodeRef& waveform,
                                         TypeId target_type);
// Reports `null` elements assigned to a signal that is neither guarded nor a parameter.
void analyze_null_waveform(Analyzer& a, const NodeRef& at, ExprId target,
                           std::span<const WaveformElement> elements);

}  // namespace vexa::sema
