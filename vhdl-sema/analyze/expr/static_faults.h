#pragma once
// Predefined operations that fail whatever happens at run time because their operands are
// static: a value beyond 64 bits or beyond the largest real, an integer raised to a negative
// power.

#include <cstdint>
#include <span>

#include "vhdl-sema/analyze/expr/expressions.h"
#include "vhdl-sema/static_value.h"

namespace vexa::sema {

enum class StaticFault : uint8_t { None = 0, Overflow = 1, NegativeExponent = 2 };

// The fault of a predefined operation over static operand values; None when an operand is not
// static, when the operation has a value, and for a zero divisor (the division check's case).
// `integral` tells that the result has an integer or physical type (a physical value times a
// real is then beyond 64 bits when its real value is).
StaticFault static_fault(PredefOp op, std::span<const StaticValue> args, bool integral);

// Reports a fault at an operator node: an error when the call is static, else a warning (the
// expression may never be evaluated). False after an error.
bool report_static_fault(Analyzer& a, const NodeRef& node, ExprId call, StaticFault fault);

}  // namespace vexa::sema
