#include "sim/predefined.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include <fmt/format.h>

#include "sim/image.h"
#include "sim/scalar.h"
#include "sim/text.h"
#include "sim/text_forms.h"
#include "sim/value_parts.h"
#include "vhdl-sema/predef_op.h"

namespace vexa::sim {

namespace {

using sema::TypeId;

EvalResult fail(std::string message) {
    return std::unexpected(std::move(message));
}

std::string_view operator_text(PredefOp op) {
    switch (op) {
        case PredefOp::Add:
            return "+";
        case PredefOp::Sub:
            return "-";
        case PredefOp::Mul:
            return "*";
        case PredefOp::Div:
            return "/";
        case PredefOp::Mod:
            return "mod";
        case PredefOp::Rem:
            return "rem";
        case PredefOp::Pow:
            return "**";
        default:
            return "?";
    }
}

bool truth(const Value& v) {
    return as_int(v) != 0;
}

// ---------------------------------------------------------------------------------------------
// Arithmetic

EvalResult int_rule(PredefOp op, int64_t a, int64_t b) {
    IntResult r;
    switch (op) {
        case PredefOp::Add:
            r = int_add(a, b);
            break;
        case PredefOp::Sub:
            r = int_sub(a, b);
            break;
        case PredefOp::Mul:
            r = int_mul(a, b);
            break;
        case PredefOp::Div:
            r = int_div(a, b);
            break;
        case PredefOp::Mod:
            r = int_mod(a, b);
            break;
        case PredefOp::Rem:
            r = int_rem(a, b);
            break;
        case PredefOp::Pow:
            r = int_pow(a, b);
            break;
        default:
            return fail("bad integer operation");
    }
    if (r) return Value::of_int(*r);
    switch (r.error()) {
        case IntFault::Overflow:
            return fail(fmt::format("integer overflow in {} {} {}", a, operator_text(op), b));
        case IntFault::DivisionByZero:
            return fail("division by zero");
        case IntFault::ModByZero:
            return fail("division by zero in mod");
        case IntFault::RemByZero:
            return fail("division by zero in rem");
        case IntFault::NegativeExponent:
            return fail(fmt::format("negative exponent {} for an integer power", b));
    }
    return fail("bad integer operation");
}

EvalResult real_rule(PredefOp op, double a, const Value& right) {
    const double b = as_real(right);
    double r;
    switch (op) {
        case PredefOp::Add:
            r = a + b;
            break;
        case PredefOp::Sub:
            r = a - b;
            break;
        case PredefOp::Mul:
            r = a * b;
            break;
        case PredefOp::Div:
            if (b == 0.0) return fail("division by zero");
            r = a / b;
            break;
        case PredefOp::Pow:
            r = real_pow(a, as_int(right));
            break;
        default:
            return fail("bad real operation");
    }
    if (real_overflowed(a, b, r)) [[unlikely]] {
        constexpr double kMax = std::numeric_limits<double>::max();
        return fail(
            fmt::format("floating-point overflow in {} {} {}: the result is outside {} to {}",
                        real_exponent_text(a), operator_text(op), real_exponent_text(b),
                        real_exponent_text(-kMax), real_exponent_text(kMax)));
    }
    return Value::of_real(r);
}

// A physical value scaled by a real, rounded half away from zero. A zero divisor and a result
// outside 64 bits are errors rather than a saturated value.
EvalResult physical_by_real(PredefOp op, int64_t a, double b) {
    if (op != PredefOp::Mul && op != PredefOp::Div) return fail("bad mixed operation");
    if (op == PredefOp::Div && b == 0.0) return fail("division by zero");
    const double x = static_cast<double>(a);
    const double r = std::round(op == PredefOp::Mul ? x * b : x / b);
    // 2^63 itself is the nearest double to the largest integer: it saturates.
    if (std::fabs(r) > 9223372036854775808.0)
        return fail(fmt::format("integer overflow in {} {} {}", a, operator_text(op),
                                real_exponent_text(b)));
    return Value::of_int(real_to_int_trunc(r));  // NaN gives 0
}

// ---------------------------------------------------------------------------------------------
// Logical operators

bool logic(PredefOp op, bool a, bool b) {
    switch (op) {
        case PredefOp::And:
            return a && b;
        case PredefOp::Or:
            return a || b;
        case PredefOp::Nand:
            return !(a && b);
        case PredefOp::Nor:
            return !(a || b);
        case PredefOp::Xor:
            return a != b;
        default:
            return a == b;  // Xnor
    }
}

// The truth of each element; Bytes arrays read as they stand.
template <class Fn>
Value map_elements(const Array& a, Fn&& fn) {
    std::vector<uint8_t> out(a.length());
    if (a.elems.is_bytes()) {
        for (size_t i = 0; i < out.size(); ++i) out[i] = fn(a.elems.bytes[i] != 0, i);
    } else {
        for (size_t i = 0; i < out.size(); ++i) out[i] = fn(truth(array_get(a, i)), i);
    }
    return array_from_bytes(std::move(out), a.left, a.dir);
}

bool element_truth(const Array& a, uint64_t pos) {
    return a.elems.is_bytes() ? a.elems.bytes[pos] != 0 : truth(array_get(a, pos));
}

EvalResult eval_logical(PredefOp op, std::span<const Value> args) {
    if (args.size() == 1) {
        if (!args[0].is_array()) return fail("bad operands for a logical operator");
        const Array& a = args[0].array();
        const PredefOp fold = op == PredefOp::And || op == PredefOp::Nand ? PredefOp::And
                              : op == PredefOp::Or || op == PredefOp::Nor ? PredefOp::Or
                                                                          : PredefOp::Xor;
        bool acc = fold == PredefOp::And;  // the identity of an empty fold
        for (uint64_t pos = 0; pos < a.length(); ++pos) {
            const bool t = element_truth(a, pos);
            acc = pos == 0 ? t : logic(fold, acc, t);
        }
        const bool negate = op == PredefOp::Nand || op == PredefOp::Nor || op == PredefOp::Xnor;
        return Value::of_int(acc != negate);
    }
    const Value& l = args[0];
    const Value& r = args[1];
    if (l.is_array() && r.is_array()) {
        const Array& a = l.array();
        const Array& b = r.array();
        if (a.length() != b.length())
            return fail(
                fmt::format("operands of different lengths ({} and {}) for a logical operator",
                            a.length(), b.length()));
        return map_elements(a, [&](bool x, size_t i) { return logic(op, x, element_truth(b, i)); });
    }
    if (l.is_array() && (r.is_int() || r.is_real())) {
        const bool s = truth(r);
        return map_elements(l.array(), [&](bool x, size_t) { return logic(op, x, s); });
    }
    if (r.is_array() && (l.is_int() || l.is_real())) {
        const bool s = truth(l);
        return map_elements(r.array(), [&](bool x, size_t) { return logic(op, x, s); });
    }
    if ((l.is_int() || l.is_real()) && (r.is_int() || r.is_real()))
        return Value::of_int(logic(op, truth(l), truth(r)));
    return fail("bad operands for a logical operator");
}

EvalResult eval_not(const Value& v) {
    if (v.is_int()) return Value::of_int(v.int_value() == 0);
    if (v.is_array()) return map_elements(v.array(), [](bool x, size_t) { return !x; });
    return fail("bad operand for not");
}

// ---------------------------------------------------------------------------------------------
// Concatenation

EvalResult eval_concat(PredefContext& ctx, std::span<const Value> args,
                       std::span<const TypeId> types, TypeId result) {
    const TypeRow& result_row = ctx.run_types[result];
    auto spliced = [&](size_t i) {
        return args[i].is_array() && i < types.size() &&
               ctx.run_types[types[i]].base == result_row.base;
    };
    if (spliced(0) && spliced(1) && args[0].array().length() == 0 && args[1].array().length() == 0)
        return args[1];
    int64_t left = 0;
    Dir dir = Dir::To;
    if (result_row.is_array() && result_row.dims > 0) {
        auto range = ctx.host.type_range(result_row.index);
        if (!range) return fail(std::move(range.error()));
        if (*range) {
            left = (*range)->left;
            dir = (*range)->dir;
        }
    }
    const ConcatPart parts[2] = {
        spliced(0) ? ConcatPart::of_array(args[0].array()) : ConcatPart::of_element(args[0]),
        spliced(1) ? ConcatPart::of_array(args[1].array()) : ConcatPart::of_element(args[1]),
    };
    Value joined = concat_values(left, dir, parts);
    const Array& j = joined.array();
    if (j.length() == 0 || !j.elems.is_vals()) return joined;
    const Value first = j.elems.vals[0];
    if (!first.is_array()) return joined;
    for (uint64_t pos = 1; pos < j.length(); ++pos) {
        EvalResult e = conform_array(first, array_get(j, pos));
        if (!e) return e;
        array_set(array_make_mut(joined), pos, std::move(*e));
    }
    return joined;
}

// ---------------------------------------------------------------------------------------------
// Shifts and rotates

EvalResult eval_shift(PredefOp op, const Value& sv, const Value& count) {
    const Array& s = as_array(sv);
    const int64_t n = static_cast<int64_t>(s.length());
    if (n == 0) return sv;
    if (s.elems.is_bytes()) {
        std::vector<uint8_t> out = s.elems.bytes;
        shift_bytes(op, out, as_int(count));
        return array_from_bytes(std::move(out), s.left, s.dir);
    }
    // Position p takes S(p + step) when that lies inside, else the fill: S(fill) for the
    // arithmetic shifts, 0 otherwise (fill = -1). Rotations wrap (step is then within 0 .. n-1).
    int64_t step = 0;
    int64_t fill = -1;
    const bool rotate = op == PredefOp::Rol || op == PredefOp::Ror;
    if (rotate) {
        const int64_t k = as_int(count) % n;  // |k| < n: negating it cannot overflow
        step = ((op == PredefOp::Rol ? k : -k) + n) % n;
    } else {
        // Counts beyond the length vacate every position; clamping keeps the sums in range.
        const int64_t k = std::clamp(as_int(count), -n, n);
        const bool left_shift = op == PredefOp::Sll || op == PredefOp::Sla;
        step = left_shift ? k : -k;
        if (op == PredefOp::Sla || op == PredefOp::Sra)
            // Vacated positions repeat the end the shift moves away from.
            fill = step > 0 ? n - 1 : 0;
    }
    auto source = [&](int64_t p) {
        const int64_t from = rotate ? (p + step) % n : p + step;
        return from >= 0 && from < n ? from : fill;
    };
    std::vector<Value> out;
    out.reserve(static_cast<size_t>(n));
    for (int64_t p = 0; p < n; ++p) {
        const int64_t from = source(p);
        out.push_back(from < 0 ? Value::of_int(0) : array_get(s, static_cast<uint64_t>(from)));
    }
    return array_from_values(std::move(out), s.left, s.dir);
}

// ---------------------------------------------------------------------------------------------
// Matching relations

// STD_ULOGIC positions.
constexpr int64_t kU = 0, kX = 1, k0 = 2, k1 = 3, kDash = 8;
bool zero_like(int64_t v) {
    return v == k0 || v == 6;
}
bool one_like(int64_t v) {
    return v == k1 || v == 7;
}

int64_t ulogic_match_eq(int64_t a, int64_t b) {
    if (a == kDash || b == kDash) return k1;
    if (a == kU || b == kU) return kU;
    const bool known_a = zero_like(a) || one_like(a);
    const bool known_b = zero_like(b) || one_like(b);
    if (known_a && known_b) return one_like(a) == one_like(b) ? k1 : k0;
    return kX;
}

int64_t ulogic_not(int64_t v) {
    return v == k0 ? k1 : v == k1 ? k0 : v;
}

int64_t ulogic_and(int64_t a, int64_t b) {
    if (a == k0 || b == k0) return k0;
    if (a == kU || b == kU) return kU;
    if (a == kX || b == kX) return kX;
    return k1;
}

EvalResult eval_match(PredefContext& ctx, PredefOp op, const Value& l, const Value& r,
                      TypeId result) {
    const bool scalars = (l.is_int() || l.is_real()) && (r.is_int() || r.is_real());
    const bool arrays = l.is_array() && r.is_array();
    if (!scalars && !arrays) return fail("bad operands for a matching operator");
    if (arrays && l.array().length() != r.array().length())
        return fail(fmt::format("operands of different lengths ({} and {}) for ?=",
                                l.array().length(), r.array().length()));
    if (ctx.run_types[result].has(TypeRow::kStdUlogic)) {
        if (arrays) {
            const Array& a = l.array();
            const Array& b = r.array();
            int64_t acc = k1;
            for (uint64_t pos = 0; pos < a.length(); ++pos)
                acc = ulogic_and(
                    acc, ulogic_match_eq(as_int(array_get(a, pos)), as_int(array_get(b, pos))));
            return Value::of_int(op == PredefOp::MatchNe ? ulogic_not(acc) : acc);
        }
        const int64_t a = as_int(l);
        const int64_t b = as_int(r);
        if (op == PredefOp::MatchEq) return Value::of_int(ulogic_match_eq(a, b));
        if (op == PredefOp::MatchNe) return Value::of_int(ulogic_not(ulogic_match_eq(a, b)));
        if (a == kDash || b == kDash) {
            ctx.host.report_error("STD_LOGIC_1164: '-' operand for matching ordering operator");
            return Value::of_int(kX);
        }
        if ((zero_like(a) || one_like(a)) && (zero_like(b) || one_like(b))) {
            bool t = false;
            switch (op) {
                case PredefOp::MatchLt:
                    t = one_like(b) && !one_like(a);
                    break;
                case PredefOp::MatchLe:
                    t = one_like(b) || !one_like(a);
                    break;
                case PredefOp::MatchGt:
                    t = one_like(a) && !one_like(b);
                    break;
                default:
                    t = one_like(a) || !one_like(b);
                    break;  // MatchGe
            }
            return Value::of_int(t ? k1 : k0);
        }
        return Value::of_int(a == kU || b == kU ? kU : kX);
    }
    const std::weak_ordering c = compare_values(l, r);
    switch (op) {
        case PredefOp::MatchEq:
            return Value::of_int(value_eq(l, r));
        case PredefOp::MatchNe:
            return Value::of_int(!value_eq(l, r));
        case PredefOp::MatchLt:
            return Value::of_int(c < 0);
        case PredefOp::MatchLe:
            return Value::of_int(c <= 0);
        case PredefOp::MatchGt:
            return Value::of_int(c > 0);
        default:
            return Value::of_int(c >= 0);  // MatchGe
    }
}

// ---------------------------------------------------------------------------------------------
// MINIMUM and MAXIMUM

// The larger bound of a range for MINIMUM, the smaller for MAXIMUM.
template <class Range>
EvalResult unbeaten_bound(std::expected<std::optional<Range>, std::string> range, bool minimum,
                          Value (*make)(decltype(Range::left))) {
    if (!range) return fail(std::move(range.error()));
    if (!*range) return fail("the type has no range");
    const auto [low, high] = std::minmax((*range)->left, (*range)->right);
    return make(minimum ? high : low);
}

EvalResult eval_min_max(PredefContext& ctx, PredefOp op, std::span<const Value> args,
                        TypeId result) {
    const bool minimum = op == PredefOp::Minimum;
    if (args.size() == 2) {
        const std::weak_ordering c = compare_values(args[0], args[1]);
        return minimum ? (c > 0 ? args[1] : args[0]) : (c < 0 ? args[1] : args[0]);
    }
    const Array& a = as_array(args[0]);
    if (a.length() > 0) {
        Value best = array_get(a, 0);
        for (uint64_t pos = 1; pos < a.length(); ++pos) {
            Value e = array_get(a, pos);
            const std::weak_ordering c = compare_values(e, best);
            if (minimum ? c < 0 : c >= 0) best = std::move(e);
        }
        return best;
    }
    // A null array: the bound of the element type that no element can beat.
    if (ctx.run_types[result].has(TypeRow::kFloatingClass))
        return unbeaten_bound(ctx.host.real_type_range(result), minimum, Value::of_real);
    return unbeaten_bound(ctx.host.type_range(result), minimum, Value::of_int);
}

// ---------------------------------------------------------------------------------------------
// TO_STRING and the radix conversions

// The low byte of each element.
std::string array_bytes(const Value& v) {
    const Array& a = as_array(v);
    if (a.elems.is_bytes()) return std::string(a.elems.bytes.begin(), a.elems.bytes.end());
    std::string out;
    for (uint64_t i = 0; i < a.length(); ++i) out += static_cast<char>(as_int(array_get(a, i)) & 0xFF);
    return out;
}

EvalResult eval_to_string(PredefContext& ctx, std::span<const Value> args,
                          std::span<const TypeId> types) {
    const sema::Db& db = ctx.db;
    if (args.size() == 1) return to_string_value(db, types[0], args[0]);
    const Value& value = args[0];
    std::string text;
    if (ctx.run_types[types[0]].has(TypeRow::kFloatingClass)) {
        const double x = as_real(value);
        if (types.size() > 1 && ctx.run_types[types[1]].has(TypeRow::kCharacterArray)) {
            text = format_real_text(x, utf8_lossy_text(array_bytes(args[1])));
        } else {
            const int64_t digits = as_int(args[1]);
            if (digits == 0)
                text = real_image_text(x);
            else if (digits < 0)
                text = format_real_digits(x, 6);
            else
                text = format_real_fixed(x, static_cast<uint64_t>(digits));
        }
    } else {
        text = format_time_text(db, types[0], as_int(value), as_int(args[1]));
    }
    return string_value(text);
}

EvalResult eval_native(PredefContext& ctx, DeclId callee, std::span<const Value> args,
                       std::span<const TypeId> types) {
    const std::string_view name = predef_callee_name(ctx.db, callee);
    if (name == "to_bstring" || name == "to_binary_string") {
        std::string text;
        for (uint8_t bit : array_bits(args[0])) text += bit ? '1' : '0';
        return string_value(text);
    }
    if (name == "to_ostring" || name == "to_octal_string")
        return string_value(bits_to_radix_string(args[0], 3));
    if (name == "to_hstring" || name == "to_hex_string")
        return string_value(bits_to_radix_string(args[0], 4));
    return ctx.host.call_standard(callee, args, types);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Public operations

std::weak_ordering compare_values(const Value& a, const Value& b) {
    if (a.is_int() && b.is_int()) return a.int_value() <=> b.int_value();
    if (a.is_real() && b.is_real()) {
        const double x = a.real_value(), y = b.real_value();
        if (x < y) return std::weak_ordering::less;
        if (x > y) return std::weak_ordering::greater;
        return std::weak_ordering::equivalent;  // equal, or NaN on either side
    }
    if (a.is_array() && b.is_array()) {
        const Array& x = a.array();
        const Array& y = b.array();
        const uint64_t common = std::min(x.length(), y.length());
        if (x.elems.is_bytes() && y.elems.is_bytes()) {
            const auto c = std::lexicographical_compare_three_way(
                x.elems.bytes.begin(), x.elems.bytes.begin() + common, y.elems.bytes.begin(),
                y.elems.bytes.begin() + common);
            if (c != 0) return c;
        } else {
            for (uint64_t pos = 0; pos < common; ++pos) {
                const std::weak_ordering c = compare_values(array_get(x, pos), array_get(y, pos));
                if (c != 0) return c;
            }
        }
        return x.length() <=> y.length();
    }
    return std::weak_ordering::equivalent;
}

void shift_bytes(PredefOp op, std::span<uint8_t> bytes, int64_t count) {
    const int64_t n = static_cast<int64_t>(bytes.size());
    if (n == 0) return;
    uint8_t* b = bytes.data();
    if (op == PredefOp::Rol || op == PredefOp::Ror) {
        const int64_t k = count % n;  // |k| < n: negating it cannot overflow
        const int64_t step = ((op == PredefOp::Rol ? k : -k) + n) % n;
        // The shorter part waits on the stack while the longer one moves.
        constexpr int64_t kStash = 256;
        uint8_t stash[kStash];
        const int64_t rest = n - step;
        if (step <= kStash) {
            std::memcpy(stash, b, static_cast<size_t>(step));
            std::memmove(b, b + step, static_cast<size_t>(rest));
            std::memcpy(b + rest, stash, static_cast<size_t>(step));
        } else if (rest <= kStash) {
            std::memcpy(stash, b + step, static_cast<size_t>(rest));
            std::memmove(b + rest, b, static_cast<size_t>(step));
            std::memcpy(b, stash, static_cast<size_t>(rest));
        } else {
            std::rotate(b, b + step, b + n);
        }
        return;
    }
    // Counts beyond the length vacate every position; clamping keeps the sums in range.
    const int64_t k = std::clamp(count, -n, n);
    const int64_t step = op == PredefOp::Sll || op == PredefOp::Sla ? k : -k;
    if (step == 0) return;
    // Vacated positions repeat the end the arithmetic shifts move away from, else take 0.
    const bool arithmetic = op == PredefOp::Sla || op == PredefOp::Sra;
    const uint8_t fill = arithmetic ? b[step > 0 ? n - 1 : 0] : 0;
    const size_t vacated = static_cast<size_t>(step > 0 ? step : -step);
    const size_t kept = static_cast<size_t>(n) - vacated;
    if (step > 0) {
        std::memmove(b, b + vacated, kept);
        std::memset(b + kept, fill, vacated);
    } else {
        std::memmove(b + vacated, b, kept);
        std::memset(b, fill, vacated);
    }
}

EvalResult eval_arith(PredefOp op, const Value& a, const Value& b, bool floating) {
    if (floating) return real_rule(op, as_real(a), b);
    if (a.is_int() && b.is_real()) return physical_by_real(op, a.int_value(), b.real_value());
    if (a.is_real() && b.is_int() && op == PredefOp::Mul)
        return physical_by_real(op, b.int_value(), a.real_value());
    if (a.is_real() && b.is_real() && op != PredefOp::Pow) return real_rule(op, a.real_value(), b);
    return int_rule(op, as_int(a), as_int(b));
}

std::optional<EvalResult> eval_predefined_relation(PredefOp op, const Value& a, const Value& b,
                                                   bool floating) {
    if (!(a.is_int() || a.is_real()) || !(b.is_int() || b.is_real())) return std::nullopt;
    switch (op) {
        case PredefOp::Eq:
            return Value::of_int(value_eq(a, b));
        case PredefOp::Ne:
            return Value::of_int(!value_eq(a, b));
        case PredefOp::Lt:
            return Value::of_int(compare_values(a, b) < 0);
        case PredefOp::Le:
            return Value::of_int(compare_values(a, b) <= 0);
        case PredefOp::Gt:
            return Value::of_int(compare_values(a, b) > 0);
        case PredefOp::Ge:
            return Value::of_int(compare_values(a, b) >= 0);
        case PredefOp::Add:
        case PredefOp::Sub:
        case PredefOp::Mul:
        case PredefOp::Div:
        case PredefOp::Mod:
        case PredefOp::Rem:
        case PredefOp::Pow:
            return eval_arith(op, a, b, floating);
        default:
            return std::nullopt;
    }
}

// A physical result beyond 64 bits: the error of the type's range, the operands in their units.
EvalResult physical_overflow(PredefContext& ctx, PredefOp op, std::span<const Value> args,
                             std::span<const TypeId> types, TypeId result) {
    const sema::Db& db = ctx.db;
    auto operand = [&](size_t i) {
        if (i < types.size() && ctx.run_types[types[i]].kind == RunKind::Physical)
            return element_image(db, types[i], args[i]);
        return args[i].is_real() ? real_exponent_text(args[i].real_value())
                                 : fmt::format("{}", as_int(args[i]));
    };
    const TypeId base = ctx.run_types[result].base;
    std::string range;
    if (auto r = ctx.host.type_range(base); r && *r) {
        const auto [low, high] = std::minmax((*r)->left, (*r)->right);
        range = fmt::format(" ({} to {})", element_image(db, base, Value::of_int(low)),
                            element_image(db, base, Value::of_int(high)));
    }
    return fail(fmt::format("the value of {} {} {} is out of the range of type {}{}", operand(0),
                            operator_text(op), operand(1), predef_type_text(db, base),
                            range));
}

EvalResult eval_predefined(PredefContext& ctx, PredefOp op, DeclId callee,
                           std::span<const Value> args, std::span<const TypeId> types,
                           TypeId result) {
    auto arity = [&](size_t low, size_t high) {
        VEXA_CHECK(args.size() >= low && args.size() <= high,
                   fmt::format("predefined operation {} with {} arguments", static_cast<int>(op),
                               args.size()));
    };
    switch (op) {
        case PredefOp::Eq:
        case PredefOp::Ne:
        case PredefOp::Lt:
        case PredefOp::Le:
        case PredefOp::Gt:
        case PredefOp::Ge: {
            arity(2, 2);
            const bool eq = op == PredefOp::Eq || op == PredefOp::Ne;
            const bool r = eq ? value_eq(args[0], args[1]) == (op == PredefOp::Eq) : [&] {
                const std::weak_ordering c = compare_values(args[0], args[1]);
                return op == PredefOp::Lt   ? c < 0
                       : op == PredefOp::Le ? c <= 0
                       : op == PredefOp::Gt ? c > 0
                                            : c >= 0;
            }();
            return Value::of_int(r);
        }
        case PredefOp::And:
        case PredefOp::Or:
        case PredefOp::Nand:
        case PredefOp::Nor:
        case PredefOp::Xor:
        case PredefOp::Xnor:
            arity(1, 2);
            return eval_logical(op, args);
        case PredefOp::Not:
            arity(1, 1);
            return eval_not(args[0]);
        case PredefOp::Add:
        case PredefOp::Sub:
        case PredefOp::Mul:
        case PredefOp::Div:
        case PredefOp::Mod:
        case PredefOp::Rem:
        case PredefOp::Pow:
            arity(2, 2);
            if (EvalResult r = eval_arith(op, args[0], args[1],
                                          ctx.run_types[result].has(TypeRow::kFloatingClass));
                r || ctx.run_types[result].kind != RunKind::Physical ||
                !r.error().starts_with("integer overflow")) {
                return r;
            }
            return physical_overflow(ctx, op, args, types, result);
        case PredefOp::Neg: {
            arity(1, 1);
            if (args[0].is_real()) return Value::of_real(-args[0].real_value());
            if (IntResult r = int_neg(as_int(args[0]))) return Value::of_int(*r);
            return fail("integer overflow in negation");
        }
        case PredefOp::Pos:
            arity(1, 1);
            return args[0];
        case PredefOp::Abs: {
            arity(1, 1);
            if (args[0].is_real()) return Value::of_real(std::fabs(args[0].real_value()));
            if (IntResult r = int_abs(as_int(args[0]))) return Value::of_int(*r);
            return fail("integer overflow in abs");
        }
        case PredefOp::Concat:
            arity(2, 2);
            return eval_concat(ctx, args, types, result);
        case PredefOp::Sll:
        case PredefOp::Srl:
        case PredefOp::Sla:
        case PredefOp::Sra:
        case PredefOp::Rol:
        case PredefOp::Ror:
            arity(2, 2);
            return eval_shift(op, args[0], args[1]);
        case PredefOp::MatchEq:
        case PredefOp::MatchNe:
        case PredefOp::MatchLt:
        case PredefOp::MatchLe:
        case PredefOp::MatchGt:
        case PredefOp::MatchGe:
            arity(2, 2);
            return eval_match(ctx, op, args[0], args[1], result);
        case PredefOp::Condition:
            arity(1, 1);
            return Value::of_int(as_int(args[0]) == 1);
        case PredefOp::Minimum:
        case PredefOp::Maximum:
            arity(1, 2);
            return eval_min_max(ctx, op, args, result);
        case PredefOp::ToString:
            arity(1, 2);
            return eval_to_string(ctx, args, types);
        case PredefOp::Now:
            return fail("NOW cannot be evaluated without a running simulation");
        case PredefOp::Native:
            return eval_native(ctx, callee, args, types);
    }
    VEXA_CHECK(false, fmt::format("unknown predefined operation {}", static_cast<int>(op)));
    return fail("");
}

EvalResult to_string_value(const sema::Db& db, TypeId t, const Value& v) {
    return string_value(element_image(db, t, v));
}

std::vector<uint8_t> array_bits(const Value& v) {
    const Array& a = as_array(v);
    std::vector<uint8_t> bits(a.length());
    for (uint64_t pos = 0; pos < a.length(); ++pos) bits[pos] = element_truth(a, pos);
    return bits;
}

std::string bits_to_radix_string(const Value& v, unsigned width) {
    const std::vector<uint8_t> bits = array_bits(v);
    const size_t pad = (width - bits.size() % width) % width;
    std::string text;
    unsigned digit = 0, filled = static_cast<unsigned>(pad);
    for (uint8_t bit : bits) {
        digit = (digit << 1) | bit;
        if (++filled == width) {
            text += "0123456789ABCDEF"[digit];
            digit = 0;
            filled = 0;
        }
    }
    return text;
}

}  // namespace vexa::sim
