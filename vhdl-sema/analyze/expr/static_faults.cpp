#include "vhdl-sema/analyze/expr/static_faults.h"

#include <cmath>
#include <limits>
#include <string>

#include <fmt/format.h>

#include "vhdl-sema/analyze/diagnostics.h"
#include "vhdl-sema/analyze/static_tests.h"
#include "vhdl-sema/static_eval.h"
#include "vhdl-sema/type_queries.h"

namespace vexa::sema {

namespace {

constexpr int64_t kMinInt = std::numeric_limits<int64_t>::min();

bool beyond_64_bits(double x) {
    return !(x >= -9223372036854775808.0 && x < 9223372036854775808.0);
}

StaticFault real_fault(double r, bool integral) {
    if (!std::isfinite(r) || (integral && beyond_64_bits(r))) return StaticFault::Overflow;
    return StaticFault::None;
}

// The expression as written when it is short, for the message.
std::string shown(const NodeRef& node) {
    Span s = expr_span(node);
    std::string_view text = node.text().substr(s.start, s.end - s.start);
    if (text.size() > 40 || text.find('\n') != std::string_view::npos)
        return "this expression";
    return fmt::format("`{}`", text);
}

}  // namespace

StaticFault static_fault(PredefOp op, std::span<const StaticValue> args, bool integral) {
    for (const StaticValue& v : args)
        if (!v.is_static()) return StaticFault::None;
    if (args.size() == 1) {
        if ((op == PredefOp::Neg || op == PredefOp::Abs) && args[0].is_int() &&
            args[0].as_int() == kMinInt)
            return StaticFault::Overflow;
        return StaticFault::None;
    }
    if (args.size() != 2) return StaticFault::None;
    const StaticValue &x = args[0], &y = args[1];
    bool ints = x.is_int() && y.is_int();
    switch (op) {
    case PredefOp::Add:
    case PredefOp::Sub:
    case PredefOp::Mul: {
        if (ints) {
            int64_t r = 0;
            bool overflow = op == PredefOp::Add   ? __builtin_add_overflow(x.as_int(), y.as_int(), &r)
                            : op == PredefOp::Sub ? __builtin_sub_overflow(x.as_int(), y.as_int(), &r)
                                                  : __builtin_mul_overflow(x.as_int(), y.as_int(), &r);
            return overflow ? StaticFault::Overflow : StaticFault::None;
        }
        double a = x.to_real(), b = y.to_real();
        return real_fault(op == PredefOp::Add ? a + b : op == PredefOp::Sub ? a - b : a * b,
                          integral);
    }
    case PredefOp::Div:
        if (ints)
            return x.as_int() == kMinInt && y.as_int() == -1 ? StaticFault::Overflow
                                                             : StaticFault::None;
        if (y.to_real() == 0.0) return StaticFault::None;
        return real_fault(x.to_real() / y.to_real(), integral);
    case PredefOp::Pow: {
        if (!y.is_int()) return StaticFault::None;
        int64_t e = y.as_int();
        if (x.is_int()) {
            if (e < 0) return StaticFault::NegativeExponent;
            int64_t b = x.as_int();
            if (b == 0 || b == 1 || b == -1) return StaticFault::None;
            return fold_predefined(op, args).is_static() ? StaticFault::None
                                                         : StaticFault::Overflow;
        }
        if (x.as_real() == 0.0) return StaticFault::None;
        return real_fault(std::pow(x.as_real(), static_cast<double>(e)), integral);
    }
    default:
        return StaticFault::None;
    }
}

bool report_static_fault(Analyzer& a, const NodeRef& node, ExprId call, StaticFault fault) {
    if (fault == StaticFault::None) return true;
    const Db& db = a.db;
    // Static operand values come from static names and literals: an error when the whole
    // expression is static. A TIME literal counts (it is only globally static because of the
    // resolution limit, which is always 1 fs here).
    bool error = !expr_not_static(a, call, false);
    std::string what = shown(node);
    if (fault == StaticFault::NegativeExponent) {
        diag_at_node(a, node, Rule::Range,
                     error ? fmt::format("{} raises an integer to a negative power", what)
                           : fmt::format("{} raises an integer to a negative power: an error if "
                                         "it is evaluated",
                                         what),
                     "only a real left operand takes a negative exponent, as in `2.0 ** (-1)`",
                     "9.2.8");
    } else {
        TypeId t = db.exprs[call].ty;
        bool floating = is_floating_class_type(db, t);
        std::string why = floating ? fmt::format("its value is beyond the largest value of {}",
                                                 type_display_name(db, t))
                                   : std::string("its value does not fit in 64 bits");
        diag_at_node(a, node, Rule::Range,
                     error ? fmt::format("{} overflows: {}", what, why)
                           : fmt::format("{} overflows: an error if it is evaluated", what),
                     error ? std::nullopt
                           : std::optional<std::string>("correct it, unless this is never evaluated"),
                     "9.4.1");
    }
    if (error) return false;
    a.diagnostics.back().second.level = syntax::DiagLevel::Warning;
    return true;
}

}  // namespace vexa::sema
