#pragma once
// Expressions of signals for expression rows: the language's parser, its evaluation on logic
// vectors and reals, and the binding of its names to the open waveform's traces.
//
// An `Expr` is a flat list of nodes in which every operand comes before the node that uses it,
// so that evaluating and freeing it need no recursion.

#include <cstdint>
#include <cstring>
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

// A logic value of at most 64 elements as bit planes, the rightmost element in bit 0: `one`
// where it reads 1 (1, H), `bad` where it reads neither 0 nor 1; no bit past `width`.
struct ExprWord {
    uint32_t width = 0;
    uint64_t one = 0, bad = 0;
};
// The planes of logic codes (leftmost first); at most 64 of them.
ExprWord expr_word_of(const std::vector<uint8_t>& bits);
// The planes of packed logic codes (two a byte, leftmost first); width at most 64.
// Sixteen packed elements (the first byte in the top bits): bit 15 - j of each plane is element j's.
[[gnu::always_inline]] inline void planes_of_sixteen(uint64_t x, uint64_t& one, uint64_t& bad) {
    constexpr uint64_t k1s = 0x1111111111111111ull, k7s = 0x7777777777777777ull, k8s = 0x8888888888888888ull;
    const uint64_t y = x & (k1s * 0xB);  // 0 and L alike, 1 and H alike
    auto zero_nibbles = [&](uint64_t t) { return ~(((t & k7s) + k7s) | t) & k8s; };
    const uint64_t ones = zero_nibbles(y ^ (k1s * 3)), zeros = zero_nibbles(y ^ (k1s * 2));
    auto gather = [](uint64_t v) {  // bit 3 of each nibble, in order, into 16 bits
        v = (v >> 3) & k1s;
        v = (v | (v >> 3)) & 0x0303030303030303ull;
        v = (v | (v >> 6)) & 0x000F000F000F000Full;
        v = (v | (v >> 12)) & 0x000000FF000000FFull;
        return (v | (v >> 24)) & 0xFFFF;
    };
    one = gather(ones);
    bad = gather(~(ones | zeros) & k8s);
}

[[gnu::always_inline]] inline ExprWord expr_word_of_packed(const uint8_t* packed, uint32_t width) {
    const uint32_t bytes = (width + 1) / 2, words = (bytes + 7) / 8;
    uint64_t one = 0, bad = 0;
    for (uint32_t k = 0; k < words; ++k) {
        uint64_t x = 0;
        if (8 * k + 8 <= bytes) {
            std::memcpy(&x, packed + 8 * k, 8);
        } else {
            uint8_t last[8] = {};
            for (uint32_t j = 8 * k; j < bytes; ++j) last[j - 8 * k] = packed[j];
            std::memcpy(&x, last, 8);
        }
        uint64_t o, b;
        planes_of_sixteen(__builtin_bswap64(x), o, b);
        one = (one << 16) | o;
        bad = (bad << 16) | b;
    }
    // The padding's elements are the lowest bits.
    const uint32_t pad = 16 * words - width;
    return {width, one >> pad, bad >> pad};
}


// The planes of one node at many times.
struct ExprColumn {
    std::vector<uint64_t> one, bad;
};
// `evaluate_expression_words` at `count` times at once: the slots' planes in columns, `shapes`
// the node values of a successful word evaluation (their widths and constants).
bool evaluate_expression_columns(const Expr& expr, std::span<const ExprColumn> slots, std::span<const ExprWord> shapes,
                                 size_t count, std::vector<ExprColumn>& values);
// The planes of a bound expression over the slots' planes, equal to `evaluate_expression` read
// as 0/1/X; false where a value would be real or wider than 64 elements. `values`: per node;
// `constants_made`: they hold this expression's constants from a successful evaluation.
bool evaluate_expression_words(const Expr& expr, std::span<const ExprWord> slots, std::vector<ExprWord>& values,
                               bool constants_made = false);
// Whether the root computes its elements (0, 1 or X only) rather than passing codes on.
bool expression_root_computes(const Expr& expr);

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
