#pragma once
// Run-time subtypes: ranges of scalar and array subtypes evaluated in a frame, the per-type
// range summaries (`ScalarRangeInfo`), default values; and the fitting of values to subtypes
// (range and length checks, implicit subtype conversion) and type conversions.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sim/interp/eval.h"
#include "sim/lower_types.h"
#include "vhdl-sema/ids.h"

namespace vexa::sema {
struct Constraint;
}

namespace vexa::sim {

// The summary of a subtype's range kept per TypeId.
struct ScalarRangeInfo {
    // 0 nothing special; 1 a one-dimensional array of non-composite elements without a static
    // index range; 2 the same with a static index range; 3 a checkable scalar with a static range.
    uint8_t fast_kind = 0;
    uint8_t fast_dir = 0;
    int64_t fast_a = 0;  // 3: low bound; 2: left bound of the index range
    int64_t fast_b = 0;  // 3: high bound; 2: number of elements
    int64_t left = 0;
    // 0 To, 1 Downto, 2 no range, 255 not static: evaluated in the frame at each use.
    uint8_t dir = 2;
    int64_t right = 0;
    bool checkable = false;  // enumeration, integer or physical: values are range checked
    bool is_array = false;
    // One-dimensional arrays of a checkable scalar subtype narrower than its base type: 1 every
    // element lies in [elem_low, elem_high]; 2 every element is fitted to the element subtype
    // (its range is not static).
    uint8_t elem_check = 0;
    int64_t elem_low = 0;
    int64_t elem_high = 0;

    static constexpr uint8_t kNoRange = 2;
    static constexpr uint8_t kDynamic = 255;
};

// A discrete range, none for a type without a range, or an error.
using OptRangeResult = std::expected<std::optional<RangeValue>, std::string>;
using OptRealRangeResult = std::expected<std::optional<RealRangeValue>, std::string>;
using RangesResult = std::expected<std::vector<RangeValue>, std::string>;
using CheckResult = std::expected<void, std::string>;

// The range of a scalar subtype, or the first index range of an array subtype.
OptRangeResult type_range(ExecCtx& ctx, TypeId t, Frame& frame);
std::expected<ScalarRangeInfo, std::string> cached_scalar_range(ExecCtx& ctx, TypeId t,
                                                                Frame& frame);
OptRangeResult eval_subtype_constraint(ExecCtx& ctx, TypeId t, Frame& frame);
OptRealRangeResult real_type_range(ExecCtx& ctx, TypeId t, Frame& frame);
// The index ranges of an array subtype, up to its first open index.
RangesResult array_index_ranges(ExecCtx& ctx, TypeId t, Frame& frame);
// The index ranges an array subtype imposes on its elements.
RangesResult element_index_ranges(ExecCtx& ctx, TypeId t, Frame& frame);
// The ranges of an index constraint in order: an open entry ends the list, or is skipped with
// `skip_open`; nothing for a constraint of another kind.
RangesResult eval_index_ranges(ExecCtx& ctx, const RunConstraint& c, bool skip_open,
                               Frame& frame);
// Whether subtype `t` is static (its range and default are kept once computed).
bool static_subtype(ExecCtx& ctx, TypeId t);

// The implicit initial value of an object of subtype `t`.
EvalResult default_value(ExecCtx& ctx, TypeId t, Frame& frame);
// The default of `t` under the constraining subtypes `cs`, outermost first.
EvalResult build_default_value(ExecCtx& ctx, TypeId t, std::span<const TypeId> cs, Frame& frame);
bool holds_protected_type(ExecCtx& ctx, TypeId t);
// Whether the base type of `t` is scalar: enumeration, integer, floating, physical or universal.
bool is_scalar_type(const sema::Db& db, TypeId t);

// Whether the elements of the array `v` of subtype `t` belong to its element subtype (only a
// scalar element subtype narrower than its base type can fail).
CheckResult check_element_subtype(ExecCtx& ctx, const Value& v, TypeId t, Frame& frame);
// `v` tested against subtype `t` and given the index bounds of a constrained array subtype.
EvalResult fit_to_subtype(ExecCtx& ctx, Value v, TypeId t, Frame& frame);
// Whether `t` is a floating-point type whose bounds hold `x`: then fitting gives `x` back.
bool fits_floating_type(const ExecCtx& ctx, TypeId t, double x);
// The name messages give the subtype: its own, or its nearest named parent's, in upper case.
std::string subtype_display_name(const ExecCtx& ctx, TypeId t);
// The image of the integer or enumeration value `v` of subtype `t`.
std::string scalar_value_text(const ExecCtx& ctx, TypeId t, int64_t v);
// Whether `f` is a function with a VHDL-2019 return identifier.
bool has_return_identifier(const ExecCtx& ctx, DeclId f);
// The error of the integer or enumeration value `v` of subtype `t` outside [low, high].
std::string out_of_range_message(const ExecCtx& ctx, TypeId t, int64_t v, int64_t low,
                                 int64_t high);
// `message`, an error on a bound of a value of subtype `t`, followed by " of " and its name.
std::string with_subtype(const ExecCtx& ctx, std::string message, TypeId t);
// `message`, an error on selecting `places` through the name `target` (its own places last),
// with the subtype of the first place whose index or slice bound lies outside its prefix:
// outside `whole` (the value or shape the places select from) when given, else outside the
// prefix's subtype; `message` alone when none is found so.
std::string with_place_subtype(ExecCtx& ctx, std::string message, const Lx& target,
                               std::span<const Place> places, Frame& frame,
                               const Value* whole = nullptr);
// The subtype the `n`-th place selected by the name `target` (outermost first) selects from:
// the type of that name's prefix.
TypeId place_prefix_subtype(const Lx& target, uint32_t n);
// The element at `index` of the array `v` of subtype `t`; a bound error names the subtype.
EvalResult index_of_subtype(const ExecCtx& ctx, TypeId t, const Value& v, int64_t index);
// The slice `l` `d` `r` of the array `a` of subtype `t`; a bound error names the subtype.
EvalResult slice_of_subtype(const ExecCtx& ctx, TypeId t, const Array& a, int64_t l, Dir d,
                            int64_t r);
// The name of declaration `d` for messages (a subprogram's with its signature).
std::string declared_name(const ExecCtx& ctx, DeclId d);
CheckResult check_array_lengths(ExecCtx& ctx, const Value& v, TypeId t, Frame& frame);
// `v` of subtype `t` under the index or record constraint `c` (the element constraints inside
// it too).
EvalResult apply_constraint(ExecCtx& ctx, Value v, TypeId t, const RunConstraint& c,
                            Frame& frame);
// Whether the bounds of a non-null `r` lie in `t`'s range; `what` names the constraint.
CheckResult check_range_in_type(ExecCtx& ctx, const RangeValue& r, TypeId t,
                                std::string_view what, Frame& frame);
// A default value of `t` shaped like `v`.
EvalResult conform_to_type(ExecCtx& ctx, TypeId t, const Value& v, Frame& frame);
// The VHDL type conversion of `v` from type `from` to type `to`.
EvalResult convert_value(ExecCtx& ctx, Value v, TypeId from, TypeId to, Frame& frame);

}  // namespace vexa::sim
