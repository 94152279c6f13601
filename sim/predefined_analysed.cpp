// What the predefined operations take from the analysed design itself: the ranges of the static
// host, and the names that messages and the radix conversions need.

#include <fmt/format.h>

#include "sim/predefined.h"
#include "vhdl-sema/db.h"
#include "vhdl-sema/static_eval.h"
#include "vhdl-sema/type_queries.h"

namespace vexa::sim {

using sema::TypeId;

std::string predef_type_text(const sema::Db& db, TypeId t) {
    return sema::type_display_name(db, t);
}

std::string_view predef_callee_name(const sema::Db& db, DeclId callee) {
    return db.text(db.decls[callee].name);
}

// Tries the first index range of an array before the type's own scalar range. None covers a range
// that is absent, not static or not of integers, so the error side of the result is not used here.
std::expected<std::optional<RangeValue>, std::string> StaticPredefHost::type_range(TypeId t) {
    const sema::Constraint* index = sema::first_index_constraint(db_, t);
    std::optional<sema::StaticRange> bounds;
    std::optional<bool> descending;
    if (index && !index->indexes.empty() && index->indexes[0]) {
        bounds = sema::static_range_values(db_, *index->indexes[0]);
        // The direction is found apart from the bounds, since two values alone do not tell a null
        // range from a descending one: 0 and 7 may be `0 to 7` or the empty `0 downto 7`.
        descending = sema::static_direction(db_, *index->indexes[0]);
    } else if (db_.types[sema::base_type(db_, t)].get_if<sema::ArrayDef>()) {
        return std::nullopt;  // an unconstrained array
    } else {
        auto low_high = sema::sema_type_range(db_, t);
        descending = sema::static_type_direction(db_, t);
        // The pair comes as low and high but `bounds` holds left and right, so a descending type
        // swaps them: low 0 and high 7 become left 7, right 0.
        if (low_high && descending)
            bounds = *descending ? sema::StaticRange{low_high->second, low_high->first} : *low_high;
    }
    // Bounds that are not integers, such as those of a floating-point type, must stop here because
    // `as_int` follows.
    if (!bounds || !descending || !bounds->first.is_int() || !bounds->second.is_int())
        return std::nullopt;
    return RangeValue{bounds->first.as_int(), *descending ? Dir::Downto : Dir::To,
                      bounds->second.as_int()};
}

std::expected<std::optional<RealRangeValue>, std::string> StaticPredefHost::real_type_range(
    TypeId t) {
    auto low_high = sema::sema_type_range(db_, t);
    auto descending = sema::static_type_direction(db_, t);
    // Without a known direction, low and high cannot be assigned to left and right.
    if (!low_high || !descending) return std::nullopt;
    const double low = low_high->first.to_real(), high = low_high->second.to_real();
    return *descending ? RealRangeValue{high, Dir::Downto, low}
                       : RealRangeValue{low, Dir::To, high};
}

EvalResult StaticPredefHost::call_standard(DeclId callee, std::span<const Value>,
                                           std::span<const TypeId>) {
    return std::unexpected(fmt::format("the standard subprogram {} cannot be called here yet",
                            db_.text(db_.decls[callee].name)));
}

void StaticPredefHost::report_error(std::string_view message) {
    // Stores a copy, as the view need not outlive the call.
    reports.emplace_back(message);
}

}  // namespace vexa::sim
