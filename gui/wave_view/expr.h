#pragma once
// Expressions of signals for expression rows: the language's parser, its evaluation on logic
// vectors and reals, and the binding of its names to the open waveform's traces.
//
// An `Expr` is a flat list of nodes in which every operand comes before the node that uses it,
// so that evaluating and freeing it need no recursion.

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "wave/wave_model.h"

namespace vexa::gui {

inline constexpr uint32_t kMaxExprDepth = 256;
inline constexpr uint64_t kMaxExprWidth = 65536;

enum class ExprOp : uint8_t { And, Or, Xor, Nand, Nor, Xnor, Eq, Ne, Lt, Le, Gt, Ge, Add, Sub, Concat };

struct ExprNode {
    enum class Kind : uint8_t { Signal, Bits, Whole, Real, Not, Negate, Infix, Slice };
    Kind kind = Kind::Bits;
    ExprOp op = ExprOp::And;
    uint32_t left = 0, right = 0;  // operand nodes (Not, Negate, Slice: left)
    uint32_t high = 0, low = 0;    // Slice
    uint32_t slot = UINT32_MAX;    // a bound Signal
    std::string name;              // Signal: as written, "#{slot}" once bound
    std::vector<uint8_t> bits;     // Bits: logic codes, leftmost first
    unsigned __int128 whole = 0;
    double real = 0;
};

struct Expr {
    std::vector<ExprNode> nodes;  // operands first; the last node is the root
    uint32_t root() const { return static_cast<uint32_t>(nodes.size() - 1); }
};

std::expected<Expr, std::string> parse_expression(std::string_view text);

// Bits (logic codes, leftmost first) or a real number.
struct ExprValue {
    bool is_real = false;
    double real = 0;
    std::vector<uint8_t> bits;
    bool operator==(const ExprValue&) const = default;
    static ExprValue of_real(double r) { return {true, r, {}}; }
    static ExprValue of_bits(std::vector<uint8_t> b) { return {false, 0, std::move(b)}; }
};

// Values of every node, kept between evaluations so that their buffers are reused.
struct ExprScratch {
    std::vector<ExprValue> values;
    std::vector<uint8_t> a, b;
    ExprValue zero;  // one element 0, the left side of a negation
    const void* constants_of = nullptr;  // the expression whose constants `values` holds
    size_t constant_count = 0;
};
// The value of a bound expression over the slots' values; never fails.
const ExprValue& evaluate_expression(const Expr& expr, std::span<const ExprValue> slots, ExprScratch& scratch);
ExprValue evaluate_expression(const Expr& expr, std::span<const ExprValue> slots);
ExprValue add_or_subtract(ExprOp op, const ExprValue& left, const ExprValue& right);

// A signal name (or a path beginning with "/") to the one trace it names, or why not.
std::expected<uint32_t, std::string> resolve_signal_name(const wave::WaveModel& model, std::string_view name);

struct CompiledExpression {
    Expr bound;
    std::vector<uint32_t> slots;  // trace indexes, in order of first use
    uint32_t width = 1;
    bool real_result = false;
};
std::expected<CompiledExpression, std::string> compile_expression(const Expr& expr, const wave::WaveModel& model);
// Parse and compile.
std::expected<CompiledExpression, std::string> compile_expression_text(std::string_view text, const wave::WaveModel& model);

// A source's value before its first change, at zero, and of one recorded change.
ExprValue source_start_value(const wave::Trace& trace);
ExprValue source_value(const wave::TraceValue& value);

}  // namespace vexa::gui
