// Expression rows: the language, its evaluation, the binding to traces, the editor and the
// derived change lists.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include <fmt/format.h>

#include "gui/wave_view/derived.h"
#include "gui/wave_view/expr.h"
#include "gui/wave_view/expr_editor.h"
#include "wave/trace_pages.h"

namespace vexa::gui {
namespace {

using N = ExprNode::Kind;

// Turns element codes into their characters by indexing wave::kLogicCodeChars, so failures and
// expected values read as text. There is no range check: each code must be a valid index into that
// table.
std::string codes_text(const std::vector<uint8_t>& bits) {
    std::string s;
    for (uint8_t c : bits) s += wave::kLogicCodeChars[c];
    return s;
}

// The inverse of codes_text, by the position of each character in the same table. Pass only
// characters the table holds: for another one, find returns npos, which the cast narrows to 255,
// and that is no code of an element.
std::vector<uint8_t> codes(std::string_view s) {
    std::vector<uint8_t> c;
    for (char ch : s) c.push_back(static_cast<uint8_t>(std::string_view(wave::kLogicCodeChars).find(ch)));
    return c;
}

// Prints the tree below node i in prefix form, so operator precedence and associativity become
// visible in a plain string: `a and b or c` shows as Or(And(a, b), c). It calls itself for each
// operand, so its stack use grows with the depth of the tree.
std::string show(const Expr& e, uint32_t i) {
    // Indexed by the numeric value of the node's op, so the order here must follow the order of
    // that enum. An operator inserted in the enum but not here would shift the later names.
    static const char* kOps[] = {"And", "Or", "Xor", "Nand", "Nor", "Xnor", "Eq", "Ne", "Lt", "Le", "Gt", "Ge", "Add", "Sub", "Concat"};
    const ExprNode& n = e.nodes[i];
    switch (n.kind) {
        case N::Signal: return n.name;
        case N::Bits: return "Bits " + codes_text(n.bits);
        // The cast keeps the low 64 bits of the number; larger literals would print truncated.
        case N::Whole: return fmt::format("Whole {}", static_cast<uint64_t>(n.whole));
        case N::Real: return fmt::format("Real {}", n.real);
        case N::Not: return "Not(" + show(e, n.left) + ")";
        case N::Negate: return "Negate(" + show(e, n.left) + ")";
        case N::Infix: return fmt::format("{}({}, {})", kOps[static_cast<int>(n.op)], show(e, n.left), show(e, n.right));
        case N::Slice: return fmt::format("Slice({}, {}, {})", n.high, n.low, show(e, n.left));
    }
    return "?";
}

// Folds both outcomes of the parser into one string, so a single table can hold trees and error
// messages side by side.
std::string parsed(std::string_view text) {
    auto e = parse_expression(text);
    return e ? show(*e, e->root()) : "error: " + e.error();
}

TEST(WaveExpr, ParserEdgeTable) {
    // The logical operators share one level and group from the left: `a != b | c ^ d` gives
    // Xor(Or(Ne(a, b), c), d). Comparison binds tighter than those and does not chain, and `&`
    // binds tighter than comparison. Names may contain `/`, so `a/=b` reads as the name `a/`
    // compared with b, while spaces make it Ne. The long literal is 2 to the power 128, one more
    // than 128 bits hold, and element number 4294967296 is one more than 32 bits hold.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"", "error: the expression is empty"},
        {"   ", "error: the expression is empty"},
        {"a and b or c", "Or(And(a, b), c)"},
        {"not a and b", "And(Not(a), b)"},
        {"-a + b", "Add(Negate(a), b)"},
        {"a & b = c", "Eq(Concat(a, b), c)"},
        {"NOT a XOR b", "Xor(Not(a), b)"},
        {"a = b = c", "error: unexpected `=` after the expression"},
        {"a b", "error: unexpected `b` after the expression"},
        {"a 1", "error: unexpected text after the expression"},
        {"a +", "error: the expression ends too early"},
        {"+a", "error: unexpected `+`"},
        {"(a", "error: expected `)`"},
        {"addr(7 downto 4)", "Slice(7, 4, addr)"},
        {"addr[7:4]", "Slice(7, 4, addr)"},
        {"addr(7:4)", "Slice(7, 4, addr)"},
        {"addr[7 DOWNTO 4]", "Slice(7, 4, addr)"},
        {"addr(3)", "Slice(3, 3, addr)"},
        {"addr(7 downto 0)(3)", "Slice(3, 3, Slice(7, 0, addr))"},
        {"(a & b)(3 downto 0)", "Slice(3, 0, Concat(a, b))"},
        {"addr(0 to 3)", "error: expected `)` after the elements"},
        {"addr(7:4]", "error: expected `)` after the elements"},
        {"addr[7:4)", "error: expected `]` after the elements"},
        {"addr(3 downto 5)", "error: elements 3 down to 5: the first must be the higher"},
        {"addr(x)", "error: expected an element number"},
        {"addr(", "error: expected an element number"},
        {"addr(7ns)", "error: `7ns` is not an element number"},
        {"addr(4294967296)", "error: `4294967296` is not an element number"},
        {"x\"F\"", "Bits 1111"},
        {"X\"1Z\"", "Bits 0001ZZZZ"},
        {"o\"X\"", "Bits XXX"},
        {"\"10-1\"", "Bits 10-1"},
        {"b\"1_0\"", "Bits 10"},
        {"\"\"", "Bits "},
        {"b\"2\"", "error: `2` is not a digit of this string"},
        {"1_000", "Whole 1000"},
        {"1e-3", "error: `1e` is not a number"},
        {"1E3", "error: `1E3` is not a whole number"},
        {"10ns", "error: `10ns` is not a whole number"},
        {"1.5E3", "Real 1500"},
        {"340282366920938463463374607431768211456", "error: `340282366920938463463374607431768211456` is not a whole number"},
        {"'h'", "Bits H"},
        {"'q'", "error: `'q'` is not a std_logic value"},
        {"a # b", "error: `#` is not part of an expression here"},
        {"a + ( #", "error: `#` is not part of an expression here"},
        {"'", "error: `'` is not part of an expression here"},
        {"a \"0", "error: a string without its closing `\"`"},
        {"{ /tb/x", "error: a `{` without its `}`"},
        {"{ /tb/dut/x }", "/tb/dut/x"},
        {"{or}", "or"},
        {"/tb/dut/x", "/tb/dut/x"},
        {"a/=b", "Eq(a/, b)"},
        {"a /= b", "Ne(a, b)"},
        {"a != b | c ^ d", "Xor(Or(Ne(a, b), c), d)"},
        {"and", "and"},
        {"~a & !b", "Concat(Not(a), Not(b))"},
        {"a <= b", "Le(a, b)"},
        {"a >= 2.5", "Ge(a, Real 2.5)"},
        {"ünï", "ünï"},
    };
    for (const auto& [text, want] : cases) EXPECT_EQ(parsed(text), want) << text;
}

// The limit must hold for each construct that makes the parser descend: parentheses, `not` and the
// minus sign. The 100000-level inputs would need as many nested calls if the depth were not
// counted while parsing.
TEST(WaveExpr, NestingIsBounded) {
    const std::string deep_parens = std::string(100000, '(') + "a" + std::string(100000, ')');
    EXPECT_EQ(parsed(deep_parens), "error: the expression nests more than 256 levels deep");
    std::string nots;
    for (int i = 0; i < 100000; ++i) nots += "not ";
    EXPECT_EQ(parsed(nots + "a"), "error: the expression nests more than 256 levels deep");
    // Exactly 256 levels are still accepted. The test is that the text does not start with
    // "error", since find returns 0 only for a match at the start.
    EXPECT_NE(parsed(std::string(256, '(') + "a" + std::string(256, ')')).find("error"), 0u);
    // 257 signs are one level past the limit, which pins the boundary from the other side.
    EXPECT_EQ(parsed(std::string(257, '-') + "a"), "error: the expression nests more than 256 levels deep");
    // A long chain is no nesting: it parses and evaluates without recursion.
    std::string chain = "a";
    // Each `+ a` takes the tree so far as its left operand, so the tree ends up 100000 levels deep
    // on the left although the text has no nesting. It is not passed to show, which would recurse
    // through all of it.
    for (int i = 0; i < 100000; ++i) chain += " + a";
    auto e = parse_expression(chain);
    ASSERT_TRUE(e);
    // Parsing leaves names unbound. Here the slots are set by hand, and every `a` reads the one
    // value in slot 0.
    for (ExprNode& n : e->nodes)
        if (n.kind == N::Signal) n.slot = 0;
    const ExprValue v = evaluate_expression(*e, std::vector<ExprValue>{ExprValue::of_bits(codes("0001"))});
    EXPECT_EQ(codes_text(v.bits), "0001");  // 100001 mod 16 = 1
}

ExprValue bits(std::string_view s) { return ExprValue::of_bits(codes(s)); }

// Evaluates a text whose names are a, b, ... bound to the slots in that order.
ExprValue eval(std::string_view text, std::vector<ExprValue> slots) {
    auto e = parse_expression(text);
    EXPECT_TRUE(e) << text;
    // EXPECT_TRUE records the failure but goes on, and ASSERT_TRUE cannot be used in a function
    // that returns a value, so this return keeps the failed result from being dereferenced.
    if (!e) return {};
    // `a` becomes slot 0, `b` slot 1 and so on. A name longer than one letter gets UINT32_MAX, an
    // index past any list given here.
    for (ExprNode& n : e->nodes)
        if (n.kind == N::Signal) n.slot = n.name.size() == 1 ? static_cast<uint32_t>(n.name[0] - 'a') : UINT32_MAX;
    return evaluate_expression(*e, slots);
}

// Compares as text so that a real result is told apart from bits, and so that NaN can be expected
// in the table: as a number it would be unequal even to itself.
std::string eval_text(std::string_view text, std::vector<ExprValue> slots) {
    const ExprValue v = eval(text, std::move(slots));
    return v.is_real ? fmt::format("real {}", v.real) : codes_text(v.bits);
}

TEST(WaveExpr, Evaluation) {
    const ExprValue r = ExprValue::of_real(2.5);
    // Bit results keep their width and wrap: 11111111 + 1 is 256, which is 00000000 in 8 bits, and
    // 001 - 010 is -1, which is 111 in 3 bits. A 0 decides an `and` and a 1 decides an `or` even
    // beside an unknown; otherwise the unknown gives X. L and H count as 0 and 1, and Z as
    // unknown. The shorter operand is filled with zeros on the left: 1010 and 0011 is 0010.
    // Elements outside the value read as X. In a concatenation a whole number takes only the bits
    // it needs, so 5 adds 101, and a real adds a single X.
    const std::tuple<std::string_view, std::vector<ExprValue>, std::string_view> cases[] = {
        {"a + 1", {bits("11111111")}, "00000000"},
        {"a and b", {bits("U"), bits("0")}, "0"},
        {"a and b", {bits("U"), bits("1")}, "X"},
        {"a or b", {bits("Z"), bits("1")}, "1"},
        {"a or b", {bits("X"), bits("0")}, "X"},
        {"a xor b", {bits("L"), bits("H")}, "1"},
        {"a and b", {bits("1"), bits("H")}, "1"},
        {"a and b", {bits("1"), bits("Z")}, "X"},
        {"a and b", {bits("0"), bits("Z")}, "0"},
        {"a nand b", {bits("1"), bits("1")}, "0"},
        {"a xnor b", {bits("1"), bits("X")}, "X"},
        {"not a", {bits("U")}, "X"},
        {"not a", {bits("L")}, "1"},
        {"a and b", {bits("1010"), bits("11")}, "0010"},
        {"a = 10", {bits("00001010")}, "1"},
        {"a = 10", {bits("0000X010")}, "X"},
        {"a > x\"FF\"", {ExprValue::of_bits(std::vector<uint8_t>(130, 3))}, "X"},
        {"a > 2", {r}, "1"},
        {"a + 1", {r}, "real 3.5"},
        {"a + b", {r, bits("0Z")}, "real nan"},
        {"a - b", {bits("001"), bits("010")}, "111"},
        {"-a", {bits("0001")}, "1111"},
        {"-a", {r}, "real -2.5"},
        {"a(7 downto 4)", {bits("10110000")}, "1011"},
        {"a(3)", {bits("10")}, "X"},
        {"a(9 downto 6)", {bits("10110000")}, "XXXX"},
        {"a & b", {bits("10"), r}, "10X"},
        {"a & 0", {bits("1")}, "10"},
        {"a & 5", {bits("1")}, "1101"},
        {"a = b", {bits(""), bits("0")}, "1"},
        {"c", {bits("1")}, "X"},  // a slot past the list
        {"a < b", {r, ExprValue::of_real(NAN)}, "X"},
        {"a + b", {bits("XXXXXXXX"), bits("1")}, "XXXXXXXX"},
    };
    for (const auto& [text, slots, want] : cases) EXPECT_EQ(eval_text(text, slots), want) << text;
    // Checks the number itself and not its printed form: a real combined with an unknown element
    // has no value, so the sum must be NaN.
    EXPECT_TRUE(std::isnan(eval("a + b", {r, bits("Z")}).real));
}

// Bit planes (one value, and many at once) equal the element evaluation read as 0/1/X, over
// random values of every code at widths 1, 7 and 64; a 65-element source is left to elements.
TEST(WaveExpr, BitPlanesEqualTheElementEvaluation) {
    // Beside the plain operators, these cover slices that run past a narrow source, such as a(6
    // downto 1) at width 1, and literals of another width than the sources. Names must start with
    // `a` or `b`, because only two slots are filled.
    const std::string_view texts[] = {"a and b", "a or b", "a xor b", "a nand b", "a nor b", "a xnor b", "not a",
                                      "a = b", "a /= b", "a < b", "a <= b", "a > b", "a >= b", "a + b", "a - b", "-a",
                                      "(a(0) & b(0)) = 2", "a(6 downto 1) or b", "not (a(0) & b)", "a + 165",
                                      "(a and x\"F\") xor b", "a(63) = b(0)", "a(0) xor a(9 downto 2)"};
    // Equal widths, unequal widths in both orders, the full 64-bit word, and 65 elements, which no
    // longer fit a word.
    const std::pair<uint32_t, uint32_t> widths[] = {{1, 1}, {7, 7}, {7, 1}, {1, 7}, {64, 64}, {64, 7}, {65, 1}};
    // A fixed seed gives the same values on each run, so a failure can be repeated.
    std::mt19937 rng(3);
    auto random_value = [&](uint32_t w) {
        std::vector<uint8_t> c(w);
        // Drawn once for the whole value. If every element were drawn from all nine codes, a
        // 64-element value would hardly ever be a number, and arithmetic and comparison would give
        // little but X.
        const bool known = rng() % 2;  // half of them numbers
        for (uint8_t& e : c) e = known ? static_cast<uint8_t>(rng() % 2 ? wave::kLogic1 : rng() % 2 ? wave::kLogic0 : wave::kLogicL)
                                        : static_cast<uint8_t>(rng() % 9);
        return c;
    };
    // Two words are equal when width, `one` and `bad` all agree. `bad` marks the elements that are
    // neither 0 nor 1.
    auto same = [](const ExprWord& a, const ExprWord& b) { return a.width == b.width && a.one == b.one && a.bad == b.bad; };
    for (std::string_view text : texts) {
        auto e = parse_expression(text);
        ASSERT_TRUE(e) << text;
        for (ExprNode& n : e->nodes)
            if (n.kind == N::Signal) n.slot = static_cast<uint32_t>(n.name[0] - 'a');
        for (auto [wa, wb] : widths) {
            const std::string where = fmt::format("{} at {} and {}", text, wa, wb);
            const uint32_t w[2] = {wa, wb};
            std::vector<ExprWord> x, shapes;
            // A trial value for each source with no ones and all its k elements bad: k = 7 gives
            // the mask 127. Widths of 64 and up take the full mask separately, since shifting a
            // 64-bit number by 64 is undefined.
            for (uint32_t k : w) x.push_back({k, 0, k >= 64 ? ~uint64_t{0} : (uint64_t{1} << k) - 1});
            // The trial run does two jobs: it tells whether this expression can be computed in
            // words at these widths, and it leaves in `shapes` what the column evaluation below
            // needs. The width tests come first, so wider sources do not reach the word evaluator.
            const bool planes = wa <= 64 && wb <= 64 && evaluate_expression_words(*e, x, shapes);
            if (wa > 64) EXPECT_FALSE(planes) << where;
            // Combinations that the word evaluator declines, or whose root computes nothing, are
            // passed over, because there is no result to compare with the element evaluation.
            if (!planes || !expression_root_computes(*e)) continue;
            constexpr size_t kCount = 300;
            std::vector<ExprColumn> columns(2);
            std::vector<std::vector<ExprValue>> values;
            std::vector<uint8_t> packed;
            for (size_t i = 0; i < kCount; ++i) {
                values.push_back({});
                for (size_t s = 0; s < 2; ++s) {
                    // Each random value is kept in two forms, as elements for the reference and as
                    // words for the columns. On the way, the word made from the packed bytes must
                    // equal the one made directly from the codes.
                    const std::vector<uint8_t> c = random_value(w[s]);
                    wave::pack_logic_codes(c, packed);
                    const ExprWord p = expr_word_of_packed(packed.data(), w[s]);
                    EXPECT_TRUE(same(p, expr_word_of(c))) << where << " source " << codes_text(c);
                    columns[s].one.push_back(p.one);
                    columns[s].bad.push_back(p.bad);
                    values.back().push_back(ExprValue::of_bits(c));
                }
            }
            std::vector<ExprColumn> out;
            ASSERT_TRUE(evaluate_expression_columns(*e, columns, shapes, kCount, out)) << where;
            std::vector<ExprWord> one_value;
            for (size_t i = 0; i < kCount; ++i) {
                const ExprValue want = evaluate_expression(*e, values[i]);
                // A real result carries its value outside `bits`, so the comparison of words below
                // would mean nothing.
                ASSERT_FALSE(want.is_real) << where;
                const ExprWord wanted = expr_word_of(want.bits);
                const ExprWord slots[2] = {{wa, columns[0].one[i], columns[0].bad[i]}, {wb, columns[1].one[i], columns[1].bad[i]}};
                ASSERT_TRUE(evaluate_expression_words(*e, slots, one_value)) << where;
                // The last word written belongs to the root, as the operands of a node are
                // computed before the node itself.
                EXPECT_TRUE(same(one_value.back(), wanted)) << where << ": " << codes_text(values[i][0].bits) << ", "
                                                            << codes_text(values[i][1].bits) << " -> " << codes_text(want.bits);
                const ExprColumn& r = out[e->root()];
                // A column holds no width of its own here, so the wanted width is filled in and
                // this check compares only the two planes. The width is tested by the single-value
                // check just before it.
                EXPECT_TRUE(same({wanted.width, r.one[i], r.bad[i]}, wanted)) << where << " in a block: "
                                                                             << codes_text(values[i][0].bits) << ", "
                                                                             << codes_text(values[i][1].bits);
            }
        }
    }
}

// A small wave model built in memory, with one top scope `tb`. The order of the fields matters:
// the initializer of `tb` adds a scope to `m`, so `m` must be declared, and thus built, before it.
struct Model {
    wave::WaveModel m = wave::new_wave_model();
    uint32_t tb = wave::add_scope(m, 0, "tb", "entity");
    std::vector<uint8_t> scratch;
    // Adds a variable and returns the index of its trace, not of the variable. Passing an existing
    // `trace` makes a second name for the same data; otherwise a new trace of the given kind and
    // width is added.
    uint32_t var(std::string_view name, uint32_t width, uint32_t scope, std::optional<uint32_t> trace = std::nullopt,
                 wave::TraceKind kind = wave::TraceKind::Logic) {
        const uint32_t t = trace ? *trace : wave::add_trace(m, kind, width);
        wave::add_var(m, scope, name, "", t);
        return t;
    }
    // Appends one change and moves end_time forward if needed, so the model's end covers the last
    // change whichever trace it is on.
    void logic(uint32_t trace, uint64_t t, std::string_view v) {
        wave::push_logic_change(m.traces[trace], t, codes(v), scratch);
        m.end_time = std::max(m.end_time, t);
    }
};

// Names are counted by the traces they lead to and not by their variables, which is why the order
// of the additions matters: each new `clk` on its own trace changes the answer for the same
// lookup.
TEST(WaveExpr, Binding) {
    Model md;
    const uint32_t clk = md.var("clk", 1, md.tb);
    const uint32_t a = wave::add_scope(md.m, md.tb, "a", "entity");
    const uint32_t b = wave::add_scope(md.m, md.tb, "b", "entity");
    md.var("clk", 1, a, clk);  // the same trace: one signal
    md.var("data[7:0]", 8, a);
    md.var("data", 8, b);
    const uint32_t r = md.var("level", 1, md.tb, std::nullopt, wave::TraceKind::Real);
    // Lookup ignores case, and two variables named clk are no conflict as long as both lead to one
    // trace.
    EXPECT_EQ(resolve_signal_name(md.m, "CLK"), clk);
    // The short name `data` matches both `data` and `data[7:0]`: a range at the end of a declared
    // name is not needed to find it, so the two collide.
    EXPECT_EQ(resolve_signal_name(md.m, "data").error(), "2 signals are named `data`: write its path in braces, as {/top/…/data}");
    EXPECT_TRUE(resolve_signal_name(md.m, "/tb/b/data"));
    EXPECT_EQ(resolve_signal_name(md.m, "/tb/nope").error(), "no signal is named `/tb/nope`");
    // With its range written out, the name fits just one of the two, on trace 1.
    EXPECT_EQ(resolve_signal_name(md.m, "data[7:0]").value(), 1u);
    md.var("clk", 1, b);
    EXPECT_EQ(resolve_signal_name(md.m, "clk").error(), "2 signals are named `clk`: write its path in braces, as {/top/…/clk}");
    const uint32_t c = wave::add_scope(md.m, md.tb, "c", "entity");
    md.var("Clk", 1, c);
    EXPECT_EQ(resolve_signal_name(md.m, "clk").error(), "3 signals are named `clk`: write its path in braces, as {/top/…/clk}");

    EXPECT_EQ(compile_expression_text("1 and '0'", md.m).error(), "the expression reads no signal");
    auto e = compile_expression_text("{/tb/b/data} + {/tb/a/data[7:0]} & {/tb/b/data}", md.m);
    ASSERT_TRUE(e);
    // Slots hold trace indices in the order of first use, without repeats: b/data is trace 2 and
    // comes first, a/data is trace 1, and the second use of b/data goes back to slot #0.
    EXPECT_EQ(e->slots, (std::vector<uint32_t>{2, 1}));
    // The sum of two 8-bit values stays 8 wide, and joining another 8 gives 16.
    EXPECT_EQ(e->width, 16u);
    EXPECT_EQ(show(e->bound, e->bound.root()), "Concat(Add(#0, #1), #0)");
    auto real = compile_expression_text("level", md.m);
    ASSERT_TRUE(real);
    EXPECT_TRUE(real->real_result);
    EXPECT_EQ(real->slots, (std::vector<uint32_t>{r}));
    EXPECT_EQ(compile_expression_text("{/tb/b/data}(99999 downto 0)", md.m).error(),
              "the expression is 100000 elements wide; at most 65536 are shown");
    // The outer slice is only 4 elements wide, yet the inner one counts too: 4294967295 down to 0
    // is 2 to the power 32 elements, which also has to be computed without wrapping to 0 in 32
    // bits.
    EXPECT_EQ(compile_expression_text("{/tb/b/data}(4294967295 downto 0)(3 downto 0)", md.m).error(),
              "the expression is 4294967296 elements wide; at most 65536 are shown");
    // Exactly 65536 is still accepted. The limit concerns the width of the expression, not that of
    // the source, which has only 8 elements.
    EXPECT_TRUE(compile_expression_text("{/tb/b/data}(65535 downto 0)", md.m));
}

// Follows the editor through its states: checking text, adding a row, changing one, and placing a
// new row in a group. Accepting relies on the last check, so each change of `text` has to be
// followed by check_expr_editor before accept_expr_editor.
TEST(WaveExpr, Editor) {
    Model md;
    const uint32_t valid = md.var("valid", 1, md.tb);
    md.var("ready", 1, md.tb);
    md.var("count[7:0]", 8, md.tb);
    md.var("level", 1, md.tb, std::nullopt, wave::TraceKind::Real);
    WaveView v = new_wave_view();
    // A reference into the view, so calls that take `v` act on this same editor state.
    ExprEditor& e = v.expr_editor;
    auto check = [&](std::string text) {
        e.text = std::move(text);
        check_expr_editor(e, md.m);
        return expr_editor_message(e);
    };
    EXPECT_EQ(check("   "), "");  // blank: no message, and no adding
    EXPECT_EQ(e.check, ExprEditor::Check::Error);
    accept_expr_editor(v);
    EXPECT_TRUE(v.rows.empty());
    // A refused accept keeps the focus in the text field, so typing can go on.
    EXPECT_TRUE(e.focus);
    EXPECT_EQ(check("valid and ready"), "1 bit");
    EXPECT_EQ(check("count + 1"), "8 bits");
    EXPECT_EQ(check("level"), "a real");
    EXPECT_EQ(check("valid and"), "the expression ends too early");

    // Command 47 with the focus on count: its name cut before the bracket.
    add_signal_row(v, md.m, 2);
    open_new_expression(v, md.m);
    EXPECT_TRUE(e.open && e.focus);
    EXPECT_EQ(e.text, "count");
    // An empty old_text marks a new row; opening an existing expression stores its text there
    // instead.
    EXPECT_FALSE(e.old_text);
    e.text = " valid and ready ";
    check_expr_editor(e, md.m);
    accept_expr_editor(v);
    EXPECT_FALSE(e.open);
    ASSERT_EQ(v.rows.size(), 2u);
    EXPECT_TRUE(v.rows[1].is_expression);
    // The label is the text without the blanks around it. It is also part of the key of the
    // derived trace, so blanks must not make two entries of one expression.
    EXPECT_EQ(v.rows[1].label, "valid and ready");
    EXPECT_EQ(v.focus_row, 1u);

    // Change: the same text drops and rebuilds its list; a removed row makes Change add a row.
    ensure_row_traces(v, md.m, 1, 2);
    ASSERT_TRUE(v.derived_traces.count(TraceKey{TraceKey::Kind::Expression, "valid and ready", 0, 0}));
    open_expression_editor(v, 1);
    EXPECT_EQ(e.old_text, "valid and ready");
    check_expr_editor(e, md.m);
    accept_expr_editor(v);
    EXPECT_EQ(v.rows.size(), 2u);
    // Accepting removes the entry even for unchanged text, so the next ensure_row_traces has to
    // evaluate again.
    EXPECT_FALSE(v.derived_traces.count(TraceKey{TraceKey::Kind::Expression, "valid and ready", 0, 0}));
    open_expression_editor(v, 1);
    // The row disappears while the editor is open on it. The accept must not write to the old
    // index and adds a row instead, which brings the count back to 2.
    v.rows.erase(v.rows.begin() + 1);
    e.text = "not valid";
    check_expr_editor(e, md.m);
    accept_expr_editor(v);
    ASSERT_EQ(v.rows.size(), 2u);
    EXPECT_EQ(v.rows[1].label, "not valid");

    // An open group: the new row goes after its last member, at its depth.
    v.rows.clear();
    WaveRow g;
    g.is_group = true;
    g.open = true;
    g.depth = 1;
    // By depth the rows are 0, 1 (the group), 2, 3 and 1. The members end at the first row that is
    // no deeper than the group, which is row 4, so the new row is inserted there and pushes the
    // old one down.
    v.rows = {WaveRow{}, g, WaveRow{}, WaveRow{}, WaveRow{}};
    v.rows[2].depth = 2;
    v.rows[3].depth = 3;
    v.rows[4].depth = 1;
    v.focus_row = 1;
    open_new_expression(v, md.m);
    // With the focus on a group there is no signal to start from, so the text starts empty.
    EXPECT_EQ(e.text, "");
    e.text = "valid";
    check_expr_editor(e, md.m);
    accept_expr_editor(v);
    EXPECT_EQ(v.focus_row, 4u);
    EXPECT_TRUE(v.rows[4].is_expression);
    EXPECT_EQ(v.rows[4].depth, 1);
    // A signal whose short name is shared starts as its path in braces.
    const uint32_t sub = wave::add_scope(md.m, md.tb, "sub", "entity");
    md.var("valid", 1, sub);
    v.rows = {WaveRow{}};
    v.rows[0].var = 0;
    v.rows[0].label = "/tb/valid";
    v.focus_row = 0;
    // `valid` alone would now fail to resolve, since /tb/valid and the one in `sub` lead to
    // different traces. The suggested text must be one that compiles.
    open_new_expression(v, md.m);
    EXPECT_EQ(e.text, "{/tb/valid}");
    (void)valid;
    cancel_expr_editor(v);
    EXPECT_FALSE(e.open);

    // The frame: 8 px into the canvas, 4 px under the header, 34 px lower under the search bar.
    WaveGeometry geo;
    geo.canvas_edge = 310;
    geo.rows_top = 26;
    geo.right = 1000;
    geo.bottom = 600;
    geo.raw_width = 690;
    // x0 is 310 + 8 = 318 and y0 is 26 + 4 = 30. From 318 to the right edge at 1000 there are 682
    // px, so the full 640 fit.
    WaveArea a = expr_editor_rect(v, geo);
    EXPECT_EQ(a.x0, 318);
    EXPECT_EQ(a.y0, 30);
    EXPECT_EQ(a.x1 - a.x0, 640);
    EXPECT_EQ(a.y1 - a.y0, 30);
    v.search_open = true;
    EXPECT_EQ(expr_editor_rect(v, geo).y0, a.y0 + 34);
}

// valid and ready with both changing at 10: one evaluation there, one at 20.
TEST(WaveExprTrace, OneEvaluationPerTime) {
    Model md;
    const uint32_t valid = md.var("valid", 1, md.tb), ready = md.var("ready", 1, md.tb);
    md.logic(valid, 0, "0");
    md.logic(ready, 0, "1");
    md.logic(valid, 10, "1");
    md.logic(ready, 10, "0");
    md.logic(ready, 20, "1");
    WaveView v = new_wave_view();
    WaveRow r;
    r.is_expression = true;
    r.label = "valid and ready";
    v.rows = {r, r};
    // False means that no work is left for these rows; true would ask for another call.
    EXPECT_FALSE(ensure_row_traces(v, md.m, 0, 2));
    EXPECT_EQ(v.derived_traces.size(), 1u);  // two rows, one entry
    const wave::Trace* t = row_trace(v, md.m, 0);
    ASSERT_TRUE(t);
    // If the two changes at 10 were applied one after the other, `valid` going to 1 before `ready`
    // goes to 0 would show a 1 that lasts no time. Both are taken first, the result is 0 again,
    // and an equal value adds no change.
    ASSERT_EQ(wave::trace_len(*t), 2u);  // 0 at 0 (and at 10, dropped), 1 at 20
    EXPECT_EQ(wave::trace_time_at(*t, 0), 0u);
    EXPECT_EQ(wave::trace_time_at(*t, 1), 20u);
    // An expression that does not parse: its message, no sources, complete at once.
    v.rows[1].label = "valid and";
    EXPECT_FALSE(ensure_row_traces(v, md.m, 1, 2));
    const DerivedTrace& bad = v.derived_traces.at(TraceKey{TraceKey::Kind::Expression, "valid and", 0, 0});
    EXPECT_EQ(bad.error, "the expression ends too early");
    EXPECT_TRUE(bad.sources.empty());
    EXPECT_FALSE(row_trace(v, md.m, 1));
    // Wide sources take fewer changes a step: at most 64 MiB of values.
    const uint32_t wide = md.var("wide", 65536, md.tb);
    md.logic(wide, 0, std::string(65536, '0'));
    DerivedTrace d = expression_row_trace(md.m, TraceKey{TraceKey::Kind::Expression, "wide", 0, 0});
    // 64 MiB is 67108864 bytes; at one byte for each of 65536 elements that leaves 1024 changes.
    EXPECT_EQ(step_budget(d, md.m), 1024u);
}

// Over a source of 5,000,000 changes: complete after three steps without a time slice; with the
// smallest slice each step takes one chunk, and the result equals evaluating at every time.
TEST(WaveExprTrace, FiveMillionChangesInThreeStepsEqualABruteForce) {
    Model md;
    const uint32_t count = md.var("count[7:0]", 8, md.tb), flag = md.var("flag", 1, md.tb);
    std::mt19937 rng(9);
    std::string v(8, '0');
    for (uint64_t i = 0; i < 5000000; ++i) {
        // Each element is X with a chance of 1 in 16, so about 60 percent of the 8-element values
        // are still numbers and both outcomes of the arithmetic occur often.
        for (char& c : v) c = (rng() % 16 == 0) ? 'X' : (rng() % 2 ? '1' : '0');
        md.logic(count, 2 * i + 1, v);
        // `count` changes at the odd times 2i + 1. The random 0 to 2 puts a `flag` change just
        // before, exactly on or just after one of them, so shared and separate times are both
        // tested.
        if (i % 1000 == 0) md.logic(flag, 2 * i + (rng() % 3), rng() % 2 ? "1" : "0");
    }
    // Brute force: at every change time, every source's value then, walked in time order.
    auto mismatches_of = [&](const std::string& label, const wave::Trace& got) {
        auto c = compile_expression_text(label, md.m);
        EXPECT_TRUE(c);
        // The largest number stands for failure, so the caller's comparison with 0 fails as well.
        if (!c) return UINT64_MAX;
        std::vector<uint64_t> times;
        for (uint32_t s : c->slots)
            for (uint64_t i = 0; i < wave::trace_len(md.m.traces[s]); ++i) times.push_back(wave::trace_time_at(md.m.traces[s], i));
        // Times shared by several sources are merged, so the expression is evaluated once for each
        // time.
        std::sort(times.begin(), times.end());
        times.erase(std::unique(times.begin(), times.end()), times.end());
        std::vector<uint64_t> next(c->slots.size(), 0);
        std::vector<ExprValue> slots;
        // Before its first change a source has its start value, which is what the other sources
        // are combined with until then.
        for (uint32_t s : c->slots) slots.push_back(source_start_value(md.m.traces[s]));
        uint64_t mismatches = 0, g = 0;
        ExprScratch scratch;
        for (uint64_t t : times) {
            for (size_t k = 0; k < c->slots.size(); ++k) {
                const wave::Trace& tr = md.m.traces[c->slots[k]];
                // Takes all changes up to and including t, so the last one at a time counts.
                while (next[k] < wave::trace_len(tr) && wave::trace_time_at(tr, next[k]) <= t)
                    slots[k] = source_value(wave::trace_value_at(tr, next[k]++));
            }
            const ExprValue& want = evaluate_expression(c->bound, slots, scratch);
            while (g + 1 < wave::trace_len(got) && wave::trace_time_at(got, g + 1) <= t) ++g;
            // Compares the value in force at t and not change by change, because the derived list
            // leaves out results equal to the one before. The first condition catches a list that
            // begins later than the sources do.
            if (wave::trace_time_at(got, g) > t || source_value(wave::trace_value_at(got, g)) != want) ++mismatches;
        }
        return mismatches;
    };
    WaveView view = new_wave_view();
    // Without a time limit only the allowance of changes ends a step, which makes the number of
    // steps the same on a slow and a fast machine.
    view.expression_slice_ms = std::numeric_limits<double>::infinity();
    WaveRow r;
    r.is_expression = true;
    r.label = "count + 1";
    view.rows = {r};
    // Starts at 1 because the loop counts only calls that return true; the last call, which
    // returns false, is a step as well.
    int steps = 1;
    while (ensure_row_traces(view, md.m, 0, 1)) ++steps;
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(mismatches_of(r.label, *row_trace(view, md.m, 0)), 0u);  // one source, read in place
    // Two sources share the step's allowance; a step past its slice stops after one chunk.
    view.expression_slice_ms = 0;
    // `&` binds tighter than `xor`, so a 4-bit sum and a 1-bit comparison form 5 elements, and
    // `flag`, filled with zeros, can flip only the last. The new label makes a new key, so this
    // evaluation starts from nothing.
    view.rows[0].label = r.label = "(count(3 downto 0) + 3) & (count > 100) xor flag";
    const TraceKey key{TraceKey::Kind::Expression, r.label, 0, 0};
    uint64_t sliced = 0, before = 0;
    for (bool more = true; more; ++sliced) {
        more = ensure_row_traces(view, md.m, 0, 1);
        const std::vector<uint64_t>& c = view.derived_traces.at(key).consumed;
        // Changes read so far from `count` and `flag` together; the difference from the previous
        // pass is the work of one step.
        const uint64_t now = c[0] + c[1];
        EXPECT_LE(now - before, kExpressionChunk + 2) << "step " << sliced;
        before = now;
    }
    // Reading all 5005000 changes a chunk at a time needs at least this many steps, so a run that
    // ignored the slice would fail here.
    EXPECT_GE(sliced, (5000000 + 5000) / kExpressionChunk);
    // The list built over many short steps must equal the brute force too, so no change may be
    // lost or read twice where one step ends and the next begins.
    EXPECT_EQ(mismatches_of(r.label, *row_trace(view, md.m, 0)), 0u);
}

}  // namespace
}  // namespace vexa::gui
