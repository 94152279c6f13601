#pragma once
// REAL values in translated code: 64-bit words holding IEEE binary64 bits (value class 11). The
// arithmetic, relations and conversions are `Rt` operations that the lowering computes inline;
// the runtime sees only a result that is not finite or a failed check, and gives up so that the
// interpreter repeats the operation and raises its own message.

#include <cstdint>
#include <optional>
#include <utility>

#include "jit/ir.h"
#include "vhdl-sema/ids.h"

namespace vexa::sema {
struct Db;
}

namespace vexa::sim {

struct Code;
struct ExecCtx;
struct Frame;
struct Interp;
struct Lx;
enum class OpKind : uint8_t;
using sema::TypeId;

// The value class of REAL words.
inline constexpr uint8_t kRealClass = 11;

// What the REAL translation asks of the translator that calls it. Everything is emitted into the
// translator's current block; no block is made, so a caller that drops a failed translation
// drops all of it by cutting its block back.
class RealHost {
public:
    virtual const sema::Db& real_db() const = 0;
    virtual uint32_t real_new_var() = 0;
    virtual void real_emit(jit::JitInst i) = 0;
    // The variable of a local holding a REAL now (read only); none when it holds something else.
    virtual std::optional<uint32_t> real_local(uint32_t slot) = 0;
    // An integer (class 0) expression in a new variable; none when it is not translated.
    virtual std::optional<uint32_t> real_int_operand(const Lx& e) = 0;
    // The REAL value of a static `e` (static_eval); none when it is not static.
    virtual std::optional<double> real_static(const Lx& e) = 0;
    // The static bounds of a floating subtype, and (low, high) of a discrete one.
    struct RealBounds {
        double low = 0, high = 0, left = 0;
    };
    virtual std::optional<RealBounds> real_bounds(TypeId t) = 0;
    virtual std::optional<std::pair<int64_t, int64_t>> real_int_bounds(TypeId t) = 0;
    // The word of whole REAL signal `e` (an `lx::Signal`) read now; none when it is not read here.
    virtual std::optional<uint32_t> real_signal(const Lx& e) {
        (void)e;
        return std::nullopt;
    }
    // The word of REAL part `e` of a variable (a record field, an element) read now; none when
    // it is not read here.
    virtual std::optional<uint32_t> real_part(const Lx& e) {
        (void)e;
        return std::nullopt;
    }
    // The math_real function call `c` makes when it has a native form of one REAL argument
    // (`real_native_function`); none when it makes another.
    virtual std::optional<uint8_t> real_native(const Lx& c) {
        (void)c;
        return std::nullopt;
    }
    // The REAL result of call `c` of a function without a native form, made by compiled code;
    // none when the call is not translated.
    virtual std::optional<uint32_t> real_call(const Lx& c) {
        (void)c;
        return std::nullopt;
    }

protected:
    ~RealHost() = default;
};

// The `RealFn` of math_real call `c` (an `lx::Call`) when its native form takes one REAL and
// gives an exact result (ceil, floor, round, trunc, sqrt); none for any other call, and while
// the native choice of the callee is not made yet and would be logged here.
std::optional<uint8_t> real_native_function(Interp& interp, const Lx& c);

// `RealHost::real_static` and `real_bounds` of a translator over `ctx` and `frame`.
std::optional<double> static_real_of(ExecCtx& ctx, const Lx& e, Frame& frame);
std::optional<RealHost::RealBounds> static_real_bounds(ExecCtx& ctx, TypeId t, Frame& frame);

// Whether values of `t` are REAL words: a floating type or universal_real.
bool is_real_class(const sema::Db& db, TypeId t);

// Whether a variable or constant of `code` is of a floating type.
bool has_real_locals(const sema::Db& db, const Code& code);

// The REAL value of `e` in a new variable; none when the form is not translated (a refusal).
std::optional<uint32_t> translate_real_expr(RealHost& h, const Lx& e);

// An expression of class 0 computed from REAL operands: a relation of two REALs (`RealCmp`) or a
// conversion of a REAL to an integer type (`IntOfReal`, range checked). `cls` 0 with its variable;
// 255 when `e` is not of these forms (the caller translates it its usual way); 254 refused.
struct RealOperand {
    uint8_t cls = 255;
    uint32_t var = 0;
};
RealOperand translate_real_operand_expr(RealHost& h, const Lx& e);

// The check that REAL variable `v` lies in subtype `t`: nothing when the subtype covers every
// finite double, else a `RealCheck`; false when the subtype's bounds are not static.
bool emit_real_range_check(RealHost& h, uint32_t v, TypeId t);

// The default (left) value of floating subtype `t` in a new variable; none when not static.
std::optional<uint32_t> emit_real_default(RealHost& h, TypeId t);

// The runtime's side of the REAL operations, from their `Rt` operands: the result word, or none
// when compiled code must give up (a result that is not finite, a zero divisor, a failed check,
// an operation that is not a REAL one).
std::optional<uint64_t> real_operation(OpKind op, uint64_t a0, uint64_t a1, uint64_t a2);

// The operation codes of `RealArith` and `RealCmp`.
namespace real_code {
inline constexpr int64_t kAdd = 0, kSub = 1, kMul = 2, kDiv = 3, kPow = 4, kNeg = 5, kAbs = 6;
inline constexpr int64_t kEq = 10;  // then /=, <, <=, >, >=
}  // namespace real_code

}  // namespace vexa::sim
