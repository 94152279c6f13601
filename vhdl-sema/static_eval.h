#pragma once
// Static evaluation of analysed expressions: literals, constants, enumeration literals, the
// predefined arithmetic, comparison and sign operators, conversions, qualified expressions and
// the scalar attributes of type prefixes. What cannot be folded exactly is "not static".

#include <cstdint>
#include <optional>
#include <span>

#include "vhdl-sema/db.h"
#include "vhdl-sema/depth.h"
#include "vhdl-sema/static_value.h"

namespace vexa::sema {

// Two static values: (low, high) from `sema_type_range`, (left, right) from
// `static_range_values`.
struct StaticRange {
    StaticValue first;
    StaticValue second;
    friend bool operator==(const StaticRange&, const StaticRange&) = default;
};

// A predefined operation (one or two operands) over static values; None when it cannot be
// folded or an operand is None.
StaticValue fold_predefined(PredefOp op, std::span<const StaticValue> args);
// The static value of an expression, or None.
StaticValue eval_static(const Db& db, ExprId expr, DepthBudget& budget);
// (low, high) of a scalar type or subtype; none when not static or not scalar.
std::optional<StaticRange> sema_type_range(const Db& db, TypeId t, DepthBudget& budget);
// (left, right) of a range in range order; none when not static.
std::optional<StaticRange> static_range_values(const Db& db, RangeId range, DepthBudget& budget);
// Whether a range (or a scalar type's range, following its subtype chain) is descending; none
// when the direction cannot be told (an array without an index constraint, an attribute of a
// value that is not an object name).
std::optional<bool> static_direction(const Db& db, RangeId range);
std::optional<bool> static_type_direction(const Db& db, TypeId t);
// With a budget of their own: a tree nested more deeply than the default limit reads as not
// static (analysis passes its own budget and reports the exceeded mark).
StaticValue eval_static(const Db& db, ExprId expr);
std::optional<StaticRange> sema_type_range(const Db& db, TypeId t);
std::optional<StaticRange> static_range_values(const Db& db, RangeId range);

}  // namespace vexa::sema
