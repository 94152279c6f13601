#pragma once
// Static evaluation of analysed expressions: literals, constants, enumeration literals, the
// predefined arithmetic, comparison and sign operators, conversions, qualified expressions and
// the scalar attributes of type prefixes. What cannot be folded exactly is "not static".

#include <bit>
#include <cstdint>
#include <optional>

#include "vhdl-sema/db.h"
#include "vhdl-sema/depth.h"

namespace vexa::sema {

enum class StaticTag : uint32_t { Int = 0, Real = 1, None = 2 };

// An integer (also enumeration positions, physical values in primary units and BOOLEAN as
// 0/1), a finite real, or not static.
struct StaticValue {
    StaticTag tag = StaticTag::None;
    uint64_t payload = 0;

    static StaticValue of_int(int64_t v) { return {StaticTag::Int, static_cast<uint64_t>(v)}; }
    // A real that is not finite is not static.
    static StaticValue of_real(double v);
    static StaticValue none() { return {}; }

    bool is_int() const { return tag == StaticTag::Int; }
    bool is_real() const { return tag == StaticTag::Real; }
    bool is_static() const { return tag != StaticTag::None; }
    int64_t as_int() const;
    double as_real() const;
    // The value as a real (an Int converted).
    double to_real() const;

    friend bool operator==(const StaticValue& a, const StaticValue& b) {
        return a.tag == b.tag && (a.tag == StaticTag::None || a.payload == b.payload);
    }
};
static_assert(sizeof(StaticValue) == 16, "static values are 16 bytes");

// Two static values: (low, high) from `sema_type_range`, (left, right) from
// `static_range_values`.
struct StaticRange {
    StaticValue first;
    StaticValue second;
    friend bool operator==(const StaticRange&, const StaticRange&) = default;
};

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
