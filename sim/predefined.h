#pragma once
// The predefined operators of VHDL (relational, logical, arithmetic, shifts, concatenation,
// matching relations, ??, MINIMUM and MAXIMUM, TO_STRING and the radix conversions), evaluated
// on run-time values by the `PredefOp` that lowering records in each call or operator node.

#include <compare>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sim/lower_types.h"
#include "sim/value.h"

namespace vexa::sema {
struct Db;
enum class PredefOp : uint8_t;
}  // namespace vexa::sema

namespace vexa::sim {

using sema::DeclId;
using sema::PredefOp;

// The evaluated range of a discrete subtype, and of a floating-point subtype.
struct RangeValue {
    int64_t left = 0;
    Dir dir = Dir::To;
    int64_t right = 0;
};
struct RealRangeValue {
    double left = 0;
    Dir dir = Dir::To;
    double right = 0;
};

// What the predefined operations need of the running simulation. The interpreter evaluates
// ranges in the running frame and adds reports to the kernel's list; `StaticPredefHost` answers
// from the analysed design alone.
class PredefHost {
public:
    virtual ~PredefHost() = default;
    // The range of a scalar subtype, or the first index range of an array subtype; none for a
    // type without a range.
    virtual std::expected<std::optional<RangeValue>, std::string> type_range(sema::TypeId t) = 0;
    virtual std::expected<std::optional<RealRangeValue>, std::string> real_type_range(
        sema::TypeId t) = 0;
    // A report of severity error by the running process, without a location.
    virtual void report_error(std::string_view message) = 0;
    // A standard subprogram without a VHDL body other than the radix conversions (the TEXTIO
    // and file functions).
    virtual EvalResult call_standard(DeclId callee, std::span<const Value> args,
                                     std::span<const sema::TypeId> types) = 0;
};

// The context of `eval_predefined`, kept to what the operators need today: the run-time type
// table for every question about a type, the design database for the texts of messages and
// images only, and the host. NOW needs the kernel, and the standard subprograms behind `Native`
// other than the radix conversions go to the host.
struct PredefContext {
    const sema::Db& db;
    const RunTypes& run_types;
    PredefHost& host;
};

// Ranges from static evaluation of the analysed design; reports are collected in `reports`.
class StaticPredefHost final : public PredefHost {
public:
    explicit StaticPredefHost(const sema::Db& db) : db_(db) {}
    std::expected<std::optional<RangeValue>, std::string> type_range(sema::TypeId t) override;
    std::expected<std::optional<RealRangeValue>, std::string> real_type_range(
        sema::TypeId t) override;
    void report_error(std::string_view message) override;
    // An error: these need a running simulation.
    EvalResult call_standard(DeclId callee, std::span<const Value> args,
                             std::span<const sema::TypeId> types) override;

    std::vector<std::string> reports;

private:
    const sema::Db& db_;
};

// The error of a physical result of `op` outside 64 bits: "the value of 1 ns + ... is out of the
// range of type TIME (...)", the operands of `types` in their units.
EvalResult physical_overflow(PredefContext& ctx, PredefOp op, std::span<const Value> args,
                             std::span<const TypeId> types, TypeId result);

// Evaluates one predefined operation on its arguments. `types` are the operand types in order
// and `result` the result type. A wrong arity or an argument of a kind that analysis cannot
// give is a broken invariant.
EvalResult eval_predefined(PredefContext& ctx, PredefOp op, DeclId callee,
                           std::span<const Value> args, std::span<const sema::TypeId> types,
                           sema::TypeId result);

// The shortcut of binary nodes on two scalars: Eq .. Ge and Add .. Pow on two Int or Real
// values, with the result's floating flag. None for anything else (`eval_predefined` then).
std::optional<EvalResult> eval_predefined_relation(PredefOp op, const Value& a, const Value& b,
                                                   bool floating);

// Add .. Pow on two numbers; `floating` says that the result type is a floating-point type.
EvalResult eval_arith(PredefOp op, const Value& a, const Value& b, bool floating);

// Shifts or rotates (Sll .. Ror by `count`) the elements of a byte-stored array where they are;
// the same result as the operation on the array's value.
void shift_bytes(PredefOp op, std::span<uint8_t> bytes, int64_t count);

// The order of the relational operators: integers signed, reals numerically (NaN equal to
// everything), arrays lexicographically by position; any other pair is equal.
std::weak_ordering compare_values(const Value& a, const Value& b);

// The name of a subtype in messages, and the name of a subprogram.
std::string predef_type_text(const sema::Db& db, sema::TypeId t);
std::string_view predef_callee_name(const sema::Db& db, DeclId callee);

// TO_STRING of one value: its image, a character literal without its quotes.
EvalResult to_string_value(const sema::Db& db, sema::TypeId t, const Value& v);
// One byte per element: 1 for a nonzero element, else 0.
std::vector<uint8_t> array_bits(const Value& v);
// The digits of the bits of an array read in groups of `width` bits (3 octal, 4 hexadecimal),
// zeros put in front to fill the first group.
std::string bits_to_radix_string(const Value& v, unsigned width);

}  // namespace vexa::sim
