// Hand-built functions compiled to machine code and run against a fake context and a stub
// runtime that records every call.

#include <gtest/gtest.h>

#include <fmt/format.h>
#include <unistd.h>

#include <bit>
#include <climits>
#include <limits>
#include <optional>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <cstring>
#include <vector>

#include "jit/backend.h"
#include "jit/rt_context.h"
#include "jit/runtime_symbols.h"

namespace vexa::jit {
namespace {

// One call as stub_op saw it. The default equality lets a test compare the operation and all six
// operand words at once, including operands that should be zero.
struct RtCall {
    uint64_t op;
    std::array<uint64_t, 6> w;
    bool operator==(const RtCall&) const = default;
};

// Grows in step with g_call_positions, one entry each per call of stub_op; run() empties both
// before it enters the code.
std::vector<RtCall> g_calls;
std::vector<uint32_t> g_call_positions;  // the context's position at each call
int g_memsets = 0;
// The memory stub_op hands out for a slow allocation. Tests recognise the slow path by this
// address.
std::vector<uint8_t> g_slow_bytes(256);

// Every operation except the slow allocation raises the bail flag, so compiled code that reaches
// the runtime for an error has to leave instead of using the returned 0.
uint64_t stub_op(RtContext* ctx, uint64_t op, uint64_t a, uint64_t b, uint64_t c, uint64_t d, uint64_t e,
                 uint64_t f) {
    g_calls.push_back({op, {a, b, c, d, e, f}});
    g_call_positions.push_back(ctx->position);
    if (op == rt_op::kAllocSlow) return reinterpret_cast<uint64_t>(g_slow_bytes.data());
    ctx->bail_out = 1;
    return 0;
}

// Does the real fill as well as counting, so a test can check the bytes and the path taken.
void* stub_memset(void* p, int c, size_t n) {
    ++g_memsets;
    return std::memset(p, c, n);
}

// Built at first use and shared by the tests that call it, so its cache of compiled functions
// lives on from one test to the next. A test that counts compilations needs a function no other
// test has compiled here.
JitModule& module() {
    static std::unique_ptr<JitModule> m = [] {
        RuntimeSymbols symbols;
        symbols.named.push_back({"vexa_rt_op", reinterpret_cast<uint64_t>(&stub_op)});
        symbols.named.push_back({"memset", reinterpret_cast<uint64_t>(&stub_memset)});
        auto made = new_jit_module(symbols, JitSettings{});
        EXPECT_TRUE(made.has_value());
        return std::move(*made);
    }();
    return *m;
}

// A one-block function over `params` parameter words that returns variable `result`.
JitFunc straight(uint32_t params, uint32_t vars, std::vector<JitInst> insts, uint32_t result) {
    JitFunc f;
    f.name = "t";
    f.param_words = params;
    f.var_count = vars;
    f.result_words = 1;
    // The result index is passed on unchecked; the test for malformed functions uses that to
    // return variable 1 of a function that has just variable 0.
    f.blocks.push_back({std::move(insts), term::Return{result}});
    return f;
}

// The status is 0 for a return, 1 for a give-up, 3 for a Deopted end and 5 for a suspension; run()
// adds -1 for a function that did not compile. The value in `first` has a meaning for status 0.
struct Outcome {
    int32_t status;
    uint64_t first;
};

// Compiles `f` through the shared cache and enters it once. The recordings are cleared first, so
// after two runs in a row a test sees the calls of the second. A resume of -1 starts the function
// from its beginning; any other number asks for that block. The frame is a copy, so words the code
// writes back are lost to the caller.
Outcome run(const JitFunc& f, std::vector<uint64_t> frame, RtContext* ctx = nullptr, int64_t resume = -1) {
    g_calls.clear();
    g_call_positions.clear();
    g_memsets = 0;
    std::shared_ptr<const CompiledCode> code = module().compile_cached(f);
    EXPECT_TRUE(code);
    if (!code) return {-1, 0};
    RtContext local;
    ByteArena arena;
    local.arena = &arena;
    // A test passes its own context when it needs to set fields beforehand or read the flag or the
    // position afterwards.
    if (!ctx) ctx = &local;
    // Missing words are filled with zeros up to eight, so a test lists just the words it cares
    // about.
    frame.resize(std::max<size_t>(frame.size(), 8));
    EntryResult r = call_compiled_entry(*code, ctx, frame.data(), frame.size(), resume);
    return {r.status, r.first};
}

TEST(Lowering, BinaryOperatorsAndTheirFailures) {
    struct Case {
        JitBinOp op;
        int64_t a, b;
        int32_t status;
        int64_t result;  // when status is 0
    };
    // Mod takes the sign of the divisor and Rem that of the dividend: -7 Mod 3 is 2, while -7 Rem
    // 3 is -1. INT64_MAX / 2 + 1 is 2^62, so doubling it gives 2^63, one past the largest integer.
    // INT64_MIN with -1 must fail for Div, Rem and Mod alike, though the remainder would be 0. Neg
    // and Abs read their operand from b, and WrapAdd wraps where Add fails.
    const Case cases[] = {
        {JitBinOp::Add, 2, 3, 0, 5},
        {JitBinOp::Add, INT64_MAX, 1, 1, 0},
        {JitBinOp::Sub, INT64_MIN, 1, 1, 0},
        {JitBinOp::Mul, INT64_MAX / 2 + 1, 2, 1, 0},
        {JitBinOp::Div, -7, 2, 0, -3},
        {JitBinOp::Div, INT64_MIN, -1, 1, 0},
        {JitBinOp::Rem, INT64_MIN, -1, 1, 0},
        {JitBinOp::Mod, INT64_MIN, -1, 1, 0},
        {JitBinOp::Div, 1, 0, 1, 0},
        {JitBinOp::Mod, 7, 3, 0, 1},
        {JitBinOp::Mod, -7, 3, 0, 2},
        {JitBinOp::Mod, 7, -3, 0, -2},
        {JitBinOp::Mod, -7, -3, 0, -1},
        {JitBinOp::Rem, -7, 3, 0, -1},
        {JitBinOp::Rem, 7, -3, 0, 1},
        {JitBinOp::Lt, -1, 0, 0, 1},
        {JitBinOp::Ge, -1, 0, 0, 0},
        {JitBinOp::Neg, 0, INT64_MIN, 1, 0},
        {JitBinOp::Abs, 0, -5, 0, 5},
        {JitBinOp::WrapAdd, INT64_MAX, 1, 0, INT64_MIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << bin_op_name(c.op) << " " << c.a << " " << c.b);
        JitFunc f = straight(2, 3, {inst::Bin{c.op, 2, 0, 1}}, 2);
        Outcome r = run(f, {static_cast<uint64_t>(c.a), static_cast<uint64_t>(c.b)});
        EXPECT_EQ(r.status, c.status);
        if (c.status == 0) {
            EXPECT_EQ(static_cast<int64_t>(r.first), c.result);
            EXPECT_TRUE(g_calls.empty());
        } else {
            // The runtime gets the operator and both original operands, not a partly computed
            // result, and the three unused words are zero.
            const RtCall want{rt_op::kArithError,
                              {static_cast<uint64_t>(c.op), static_cast<uint64_t>(c.a),
                               static_cast<uint64_t>(c.b), 0, 0, 0}};
            // ASSERT rather than EXPECT, because the next line reads the first element.
            ASSERT_EQ(g_calls.size(), 1u);
            EXPECT_EQ(g_calls[0], want);
        }
    }
}

// Long straight code is made by the quick code generator, code with a loop by the optimising
// one: both compute what the blocks say, at every length.
TEST(Lowering, StraightCodeAndLoopsOfEveryLengthComputeTheSame) {
    // n is the number of blocks in each of the two functions.
    for (uint32_t n : {4u, 31u, 32u, 40u, 200u}) {
        SCOPED_TRACE(n);
        // Variables: 0 the parameter, 1 the sum, 2 a limit, 3 a condition, 4 the round, 5 one.
        auto adds = [&](JitFunc& f, uint32_t from, uint32_t to, uint32_t exit) {
            // Each block adds the parameter to the sum and compares it with the limit. As the sum
            // stays far below INT64_MAX, control goes to b + 1 each time, yet the other edge keeps
            // every block a real two-way branch.
            for (uint32_t b = from; b < to; ++b)
                f.blocks.push_back({{inst::Bin{JitBinOp::Add, 1, 1, 0}, inst::Bin{JitBinOp::Lt, 3, 1, 2}},
                                    term::Branch{3, b + 1, exit}});
        };
        JitFunc straight_code;
        straight_code.name = "straight";
        straight_code.param_words = 1;
        straight_code.var_count = 6;
        straight_code.result_words = 1;
        straight_code.blocks.push_back({{inst::Const{1, 0}, inst::Const{2, INT64_MAX}},
                                        term::Jump{1}});
        adds(straight_code, 1, n - 1, n - 1);
        straight_code.blocks.push_back({{}, term::Return{1}});
        // Blocks 1 to n - 2 each add once: for n = 4 that is two additions, so 14.
        EXPECT_EQ(run(straight_code, {7}).first, 7u * (n - 2));

        JitFunc loop = straight_code;
        loop.name = "loop";
        loop.blocks.clear();
        loop.blocks.push_back({{inst::Const{1, 0}, inst::Const{2, INT64_MAX}, inst::Const{4, 0}, inst::Const{5, 1}},
                               term::Jump{1}});
        // One adding block fewer than in the straight code, since block n - 2 counts the rounds.
        adds(loop, 1, n - 2, n - 1);
        // Variable 2 serves for a moment as the round limit 3 and is then set back to INT64_MAX.
        // Without that the next round's first comparison would fail and leave the loop early. The
        // condition is computed before the reset, so it still reflects the 3. The counter runs 1,
        // 2, 3 and the third comparison is false, which gives three rounds; for n = 4 the sum is 3
        // * 5 * 1 = 15.
        loop.blocks.push_back({{inst::Bin{JitBinOp::Add, 4, 4, 5}, inst::Const{2, 3}, inst::Bin{JitBinOp::Lt, 3, 4, 2},
                                inst::Const{2, INT64_MAX}},
                               term::Branch{3, 1, n - 1}});
        loop.blocks.push_back({{}, term::Return{1}});
        EXPECT_EQ(run(loop, {5}).first, 3u * 5u * (n - 3));
    }
}

TEST(Lowering, RealOperationsInlineWithTheRuntimeOnlyOnTheColdPath) {
    // Variables are plain 64-bit words, so reals travel as their bit patterns. Comparing results
    // as words also tells -0.0 from 0.0.
    const auto w = [](double d) { return std::bit_cast<uint64_t>(d); };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double big = std::numeric_limits<double>::max();
    struct Case {
        const char* name;
        uint8_t op;
        int64_t code;  // the first operand (RealArith, RealCmp); -1: the first operand is `a`
        uint64_t a, b;
        std::optional<uint64_t> result;  // none: the runtime is called and the code gives up
    };
    // Arithmetic that meets a NaN, a zero divisor or an overflow goes to the runtime, but
    // comparisons and conversions are answered inline for every input. NaN <= 1.0 and NaN >= 1.0
    // are expected to be 1, as if computed as "not greater" and "not less". 0.49999999999999994
    // must become 0: adding 0.5 and truncating would give 1, because the sum rounds up to 1.0.
    // Conversions out of range stop at the nearest integer limit, and NaN becomes 0.
    const Case cases[] = {
        {"a sum", rt_op::kRealArith, 0, w(1.5), w(2.25), w(3.75)},
        {"a difference", rt_op::kRealArith, 1, w(1.0), w(3.0), w(-2.0)},
        {"a product past the doubles", rt_op::kRealArith, 2, w(big), w(2.0), std::nullopt},
        {"a quotient", rt_op::kRealArith, 3, w(1.0), w(4.0), w(0.25)},
        {"a zero divisor", rt_op::kRealArith, 3, w(1.0), w(0.0), std::nullopt},
        {"a zero divisor of -0.0", rt_op::kRealArith, 3, w(1.0), w(-0.0), std::nullopt},
        {"0.0 / 0.0", rt_op::kRealArith, 3, w(0.0), w(0.0), std::nullopt},
        {"negating 0.0", rt_op::kRealArith, 5, w(0.0), 0, w(-0.0)},
        {"abs of -0.0", rt_op::kRealArith, 6, w(-0.0), 0, w(0.0)},
        {"a NaN operand", rt_op::kRealArith, 0, w(nan), w(1.0), std::nullopt},
        {"-0.0 = 0.0", rt_op::kRealCmp, 10, w(-0.0), w(0.0), 1},
        {"NaN /= NaN", rt_op::kRealCmp, 11, w(nan), w(nan), 1},
        {"NaN < 1.0", rt_op::kRealCmp, 12, w(nan), w(1.0), 0},
        {"NaN <= 1.0", rt_op::kRealCmp, 13, w(nan), w(1.0), 1},
        {"2.0 > 1.0", rt_op::kRealCmp, 14, w(2.0), w(1.0), 1},
        {"NaN >= 1.0", rt_op::kRealCmp, 15, w(nan), w(1.0), 1},
        {"an integer", rt_op::kRealOfInt, -1, static_cast<uint64_t>(-7), 0, w(-7.0)},
        {"2.5 rounds away from zero", rt_op::kIntOfReal, -1, w(2.5), 0, 3},
        {"-2.5 rounds away from zero", rt_op::kIntOfReal, -1, w(-2.5), 0, static_cast<uint64_t>(-3)},
        {"just below a half", rt_op::kIntOfReal, -1, w(0.49999999999999994), 0, 0},
        {"NaN", rt_op::kIntOfReal, -1, w(nan), 0, 0},
        {"-0.0", rt_op::kIntOfReal, -1, w(-0.0), 0, 0},
        {"past the integers", rt_op::kIntOfReal, -1, w(1e300), 0, static_cast<uint64_t>(INT64_MAX)},
        {"below the integers", rt_op::kIntOfReal, -1, w(-1e300), 0, static_cast<uint64_t>(INT64_MIN)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::array<JitOperand, 6> args{};
        // Arithmetic and comparisons take their code as an immediate before the two values;
        // conversions take the value alone. Operands not listed stay blank.
        if (c.code >= 0) args = {JitOperand::imm(c.code), JitOperand::var(0), JitOperand::var(1)};
        else args = {JitOperand::var(0)};
        JitFunc f = straight(2, 3, {inst::Rt{RtOp{c.op}, 2, args}}, 2);
        Outcome r = run(f, {c.a, c.b});
        if (c.result) {
            EXPECT_EQ(r.status, 0);
            EXPECT_EQ(r.first, *c.result);
            EXPECT_TRUE(g_calls.empty());
        } else {
            EXPECT_EQ(r.status, 1);
            ASSERT_EQ(g_calls.size(), 1u);
            // The runtime must see the operands as they came in, NaN and the sign of zero
            // included, so the words are compared bit for bit.
            EXPECT_EQ(g_calls[0], (RtCall{c.op, {static_cast<uint64_t>(c.code), c.a, c.b, 0, 0, 0}}));
        }
    }
    // A check: inside its bounds nothing is called; outside, the runtime and a give-up.
    for (const double v : {0.5, 2.0, nan}) {
        SCOPED_TRACE(v);
        // The bounds 0.0 and 1.0 are passed as immediates holding their bit patterns, and the
        // operation has no destination.
        JitFunc f = straight(1, 1,
                             {inst::Rt{RtOp{rt_op::kRealCheck}, std::nullopt,
                                       {JitOperand::var(0), JitOperand::imm(static_cast<int64_t>(w(0.0))),
                                        JitOperand::imm(static_cast<int64_t>(w(1.0))), JitOperand::imm(9)}}},
                             0);
        Outcome r = run(f, {w(v)});
        // NaN compares false with both bounds, so the check has to pass on "inside" rather than
        // fail on "below or above"; otherwise NaN would slip through.
        EXPECT_EQ(r.status, v == 0.5 ? 0 : 1);
        EXPECT_EQ(g_calls.size(), v == 0.5 ? 0u : 1u);
    }
}

TEST(Lowering, RangeCheckCallsTheRangeErrorAndGivesUp) {
    JitFunc f = straight(1, 1, {inst::Check{0, 0, 9, 42, true}}, 0);
    // The upper bound belongs to the range: 9 passes and 10 fails.
    EXPECT_EQ(run(f, {9}).status, 0);
    EXPECT_EQ(run(f, {10}).status, 1);
    ASSERT_EQ(g_calls.size(), 1u);
    // The error call carries the offending value, the type number 42 and the located flag as 1.
    // The earlier run with 9 leaves no trace, since run() clears the recordings.
    EXPECT_EQ(g_calls[0], (RtCall{rt_op::kRangeErrorTy, {10, 42, 1, 0, 0, 0}}));
}

// A block handed over elsewhere: its give-ups (a failed check, its own GiveUp) go to that
// block with the bail flag cleared; the blocks after it give up as before.
TEST(Lowering, GiveUpsOfAHandedBlockGoToItsBlockWithTheFlagCleared) {
    // `handed` gives block 0 a block to go to when it gives up, `ends_giving_up` makes the checked
    // block end in GiveUp, and `later_block` moves the check into block 1, which has no such
    // target.
    struct Case {
        const char* name;
        bool handed, ends_giving_up, later_block;
        uint64_t value;
        int32_t status;
    };
    const Case cases[] = {
        {"in range", true, false, false, 9, 0},
        {"check fails", true, false, false, 10, 3},
        {"not handed", false, false, false, 10, 1},
        {"own give-up", true, true, false, 9, 3},
        {"a later block", true, false, true, 10, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JitFunc f = straight(1, 1, {}, 0);
        JitBlock checked{{inst::Check{0, 0, 9, 42, true}}, term::Return{0}};
        if (c.ends_giving_up) checked.term = term::GiveUp{};
        if (c.later_block) {
            // Block 0 is handed over and goes on to block 1, which is not.
            f.blocks[0] = JitBlock{{}, term::Jump{1}};
            f.blocks.push_back(checked);
        } else {
            f.blocks[0] = checked;
            f.blocks.push_back(JitBlock{{}, term::Return{0}});
        }
        // Both arms above leave two blocks, so this one is number 2, the target set on the next
        // line. Ending in Deopted gives status 3, which tells a handed-over give-up from a plain
        // one.
        f.blocks.push_back(JitBlock{{}, term::Deopted{}});
        if (c.handed) f.blocks[0].giveup_to = 2;
        RtContext ctx;
        ByteArena arena;
        ctx.arena = &arena;
        EXPECT_EQ(run(f, {c.value}, &ctx).status, c.status);
        // For the value 10 in a handed block, stub_op raises the flag, the code lowers it again
        // and goes on at block 2. If the flag stayed up, the status would be 3 with a failure
        // still pending.
        EXPECT_EQ(ctx.bail_out, c.status == 1 ? 1 : 0);
        // The block's own GiveUp with the value 9 passes the check and reaches block 2 without any
        // runtime call.
        EXPECT_EQ(g_calls.size(), c.value > 9 ? 1u : 0u);
    }
}

TEST(Lowering, AllocTakesTheArenaUpToItsLimitThenTheSlowPath) {
    alignas(8) uint8_t bytes[64];
    // 64 bytes fill the arena exactly and must still be served from it; 65 is the first length
    // that does not fit.
    for (uint64_t len : {64u, 65u}) {
        SCOPED_TRACE(len);
        ByteArena arena{bytes, bytes + sizeof bytes};
        RtContext ctx;
        ctx.arena = &arena;
        JitFunc f = straight(1, 2, {inst::Alloc{1, 0}}, 1);
        Outcome r = run(f, {len}, &ctx);
        EXPECT_EQ(r.status, 0);
        if (len == 64) {
            EXPECT_EQ(r.first, reinterpret_cast<uint64_t>(bytes));
            // The cursor now equals the end, so the arena is full.
            EXPECT_EQ(arena.cur, bytes + 64);
            EXPECT_TRUE(g_calls.empty());
        } else {
            EXPECT_EQ(r.first, reinterpret_cast<uint64_t>(g_slow_bytes.data()));
            ASSERT_EQ(g_calls.size(), 1u);
            // The slow path gets the requested length and its pointer becomes the result. The stub
            // leaves the bail flag alone for this operation, hence status 0 above.
            EXPECT_EQ(g_calls[0], (RtCall{rt_op::kAllocSlow, {65, 0, 0, 0, 0, 0}}));
        }
    }
}

TEST(Lowering, FillStoresInlineUpTo16BytesAndCallsMemsetBeyond) {
    // An empty fill, the longest inline fill and the shortest one that calls memset.
    for (uint64_t len : {0u, 16u, 17u}) {
        SCOPED_TRACE(len);
        std::vector<uint8_t> bytes(32, 0);
        JitFunc f = straight(3, 3, {inst::Fill8{0, 1, 2}}, 1);
        // The fill value is wider than a byte on purpose: just the low byte 0xab may reach memory.
        Outcome r = run(f, {reinterpret_cast<uint64_t>(bytes.data()), len, 0x1ab});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(g_memsets, len > 16 ? 1 : 0);
        // The bytes behind the filled part are checked too, so an inline store that runs past the
        // length shows up.
        for (size_t i = 0; i < bytes.size(); ++i) EXPECT_EQ(bytes[i], i < len ? 0xab : 0) << i;
    }
}

TEST(Lowering, ResumeDispatchAndGiveUp) {
    JitFunc f;
    f.name = "r";
    f.var_count = 2;
    // Variable 0 is the one saved word, so on a resume it is loaded from frame word 0.
    f.saved_vars = {0};
    f.result_words = 1;
    f.frame_backed = true;
    f.resume_anywhere = true;
    f.blocks.push_back({{inst::Const{0, 10}}, term::Jump{1}});
    f.blocks.push_back({{inst::Const{1, 1}, inst::Bin{JitBinOp::Add, 0, 0, 1}}, term::Return{0}});
    // A start from the beginning sets 10 in block 0 and adds 1 in block 1.
    EXPECT_EQ(run(f, {}).first, 11u);
    // Resumed at block 1 with the saved word 5.
    Outcome r = run(f, {5}, nullptr, 1);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.first, 6u);
    // There is no block 2, and an unknown resume number ends in a give-up instead of a jump.
    EXPECT_EQ(run(f, {5}, nullptr, 2).status, 1);
    // With a list of entries, only those: a resume elsewhere gives up with the saved words.
    JitFunc listed = f;
    listed.entries = {0};
    // Block 0 overwrites the saved 5 with 10, so the answer is 11 again; the next line asks for
    // block 1, which exists but is not listed.
    EXPECT_EQ(run(listed, {5}, nullptr, 0).first, 11u);
    EXPECT_EQ(run(listed, {5}, nullptr, 1).status, 1);
    listed.entries = {1};
    EXPECT_EQ(run(listed, {5}, nullptr, 1).first, 6u);
    EXPECT_EQ(run(listed, {5}, nullptr, 0).status, 1);
}

// The native entry's copy of the blocks it reaches computes what the resume switch's blocks do;
// every other resume, and a region with a loop (which gets no copy), as before.
TEST(Lowering, TheNativeEntryComputesWhatTheResumeDoes) {
    // Block 0 sets 10, block 1 tests for less than 3, block 2 adds 100 and block 3 adds 1 and
    // returns. From the start 10 skips block 2 and gives 11; resumed at block 1 with 2, it takes
    // block 2 and gives 103.
    JitFunc f;
    f.name = "n";
    f.var_count = 3;
    f.saved_vars = {0};
    f.result_words = 1;
    f.frame_backed = true;
    f.resume_anywhere = true;
    f.blocks.push_back({{inst::Const{0, 10}}, term::Jump{1}});
    f.blocks.push_back({{inst::Const{1, 3}, inst::Bin{JitBinOp::Lt, 2, 0, 1}}, term::Branch{2, 2, 3}});
    f.blocks.push_back({{inst::Const{1, 100}, inst::Bin{JitBinOp::Add, 0, 0, 1}}, term::Jump{3}});
    f.blocks.push_back({{inst::Const{1, 1}, inst::Bin{JitBinOp::Add, 0, 0, 1}}, term::Return{0}});
    JitFunc looped = f;
    // Block 3 now goes back to block 1 while the last comparison was true, and returns through the
    // new block 4 otherwise.
    looped.blocks[3].term = term::Branch{2, 1, 4};
    looped.blocks.push_back({{}, term::Return{0}});
    for (const JitFunc* base : {&f, &looped}) {
        // UINT32_MAX names no block, so that round runs without a native entry and gives the
        // results the others must match.
        for (uint32_t native : {UINT32_MAX, 0u, 1u, 3u}) {
            SCOPED_TRACE(fmt::format("{} native {}", base == &f ? "straight" : "looped", native));
            JitFunc g = *base;
            g.native_entry = native;
            EXPECT_EQ(run(g, {}).first, 11u);
            EXPECT_EQ(run(g, {5}, nullptr, 0).first, 11u);
            // Resumed in the branch's taken arm: the loop goes round once more.
            EXPECT_EQ(run(g, {2}, nullptr, 1).first, base == &f ? 103u : 104u);
            EXPECT_EQ(run(g, {5}, nullptr, 1).first, 6u);
            // In the looped form block 3 branches on variable 2, which is not a saved word. The
            // result 6 requires it to read as zero after the resume; any other value would go
            // round again.
            EXPECT_EQ(run(g, {5}, nullptr, 3).first, 6u);
            EXPECT_EQ(run(g, {5}, nullptr, 9).status, 1);
        }
    }
}

// A position is stored only where it can be read, and there it is the last one set: at a
// runtime call, a failed check, a give-up and every exit.
TEST(Lowering, PositionsAreStoredWhereTheyAreRead) {
    JitFunc f;
    f.name = "p";
    f.var_count = 3;
    f.param_words = 1;
    f.saved_vars = {0};
    f.result_words = 1;
    f.frame_backed = true;
    f.resume_anywhere = true;
    // Block 0 checks the word, block 1 calls the runtime when it is 5, block 2 is reached through
    // an empty block and ends the body.
    f.blocks.push_back({{inst::Pos{1}, inst::Const{1, 1}, inst::Pos{2}, inst::Check{0, 0, 9, 42, true}},
                        term::Jump{1}});
    // Word 5 goes to block 4 and its runtime call; any other word that passed the check goes
    // through the empty block 3 to block 2.
    f.blocks.push_back({{inst::Pos{3}, inst::Const{1, 5}, inst::Bin{JitBinOp::Eq, 2, 0, 1}}, term::Branch{2, 4, 3}});
    f.blocks.push_back({{inst::Pos{5}, inst::Const{1, 1}}, term::GiveUp{}});
    f.blocks.push_back({{}, term::Jump{2}});
    f.blocks.push_back({{inst::Pos{4}, inst::Rt{RtOp{200}, std::nullopt, {}}}, term::Jump{2}});
    struct Case {
        const char* name;
        uint64_t word;
        uint32_t exit_position;
        std::vector<uint32_t> call_positions;
    };
    // In the first case position 5 is set after the last block that could call the runtime, and
    // the closing GiveUp still has to report it. A failed check reports 2, not the 1 set before
    // it. The bailing call leaves at once with 4, so block 2 never sets 5.
    const Case cases[] = {
        {"the body's end", 1, 5, {}},
        {"a failed check", 10, 2, {2}},
        {"a runtime call that bails out", 5, 4, {4}},
    };
    for (uint32_t native : {UINT32_MAX, 0u}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(fmt::format("{}, native {}", c.name, native));
            JitFunc g = f;
            g.native_entry = native;
            RtContext ctx;
            ByteArena arena;
            ctx.arena = &arena;
            // No block sets 77, so a store that is missing on some path shows up as this value.
            ctx.position = 77;
            // Each case ends in a give-up, by the body's own end, the check or the call, so the
            // status is the same and the positions tell them apart.
            EXPECT_EQ(run(g, {c.word}, &ctx, 0).status, 1);
            EXPECT_EQ(ctx.position, c.exit_position);
            EXPECT_EQ(g_call_positions, c.call_positions);
        }
    }
}

TEST(Lowering, ReturnWritesBackTheFrameWords) {
    // Variable 1 becomes 6 * 7 = 42 but is not the returned variable, so the product can reach the
    // caller through the frame alone.
    JitFunc f = straight(2, 3, {inst::Bin{JitBinOp::Mul, 1, 0, 1}, inst::Const{2, 0}}, 2);
    f.written_back = {1};
    std::vector<uint64_t> frame = {6, 7, 0, 0};
    std::shared_ptr<const CompiledCode> code = module().compile_cached(f);
    ASSERT_TRUE(code);
    RtContext ctx;
    // Entered directly instead of through run(), which works on its own copy of the frame and
    // would hide the write.
    EntryResult r = call_compiled_entry(*code, &ctx, frame.data(), frame.size(), -1);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(frame[1], 42u);
    // Variable 0 is not listed for writing back, so its word keeps the old value.
    EXPECT_EQ(frame[0], 6u);
}

TEST(Lowering, SignalLoadsCheckTheEntryLength) {
    alignas(8) uint8_t value[16];
    for (int i = 0; i < 16; ++i) value[i] = static_cast<uint8_t>(i);
    uint64_t stamp = 0;
    // The fields are the current value, the previous value, the event stamp and the length in
    // bytes.
    SigEntry entry{value, value, &stamp, 16};
    // An eight-byte load at offset 8 ends exactly at byte 16; at offset 9 it would need a
    // seventeenth byte and must give up.
    for (uint32_t off : {8u, 9u}) {
        SCOPED_TRACE(off);
        RtContext ctx;
        ctx.signal_table = &entry;
        JitFunc f = straight(0, 1, {inst::SigLoad64{0, 0, off}}, 0);
        Outcome r = run(f, {}, &ctx);
        if (off == 8) {
            EXPECT_EQ(r.status, 0);
            uint64_t want;
            // Copied rather than written as a constant, so the expected word follows the machine's
            // byte order.
            std::memcpy(&want, value + 8, 8);
            EXPECT_EQ(r.first, want);
        } else {
            EXPECT_EQ(r.status, 1);
        }
    }
}

// An edge needs an event in the current cycle, a change in the direction asked for, and a known
// level on both sides. 'L' counts as '0' and 'H' as '1', so 'L' to 'H' rises and '1' to 'L' falls.
// 'X' to '1' is not a rising edge, since the level before it is unknown.
TEST(Lowering, EdgesNeedAnEventAndCountWeakLevels) {
    struct Case {
        uint8_t before, now;
        bool event, rising;
        uint64_t want;
    };
    // std_ulogic positions: '0' 2, '1' 3, 'L' 6, 'H' 7.
    const Case cases[] = {
        {6, 7, true, true, 1}, {6, 7, false, true, 0}, {2, 3, true, false, 0},
        {3, 6, true, false, 1}, {1, 3, true, true, 0},
    };
    for (const Case& c : cases) {
        uint8_t value = c.now, previous = c.before;
        // An event is a stamp equal to the context's cycle, which is 7 below; 6 makes it an event
        // of an earlier cycle.
        uint64_t stamp = c.event ? 7 : 6;
        SigEntry entry{&value, &previous, &stamp, 1};
        RtContext ctx;
        ctx.signal_table = &entry;
        ctx.cycle = 7;
        JitFunc f = straight(0, 1, {inst::SigEdge{0, 0, c.rising}}, 0);
        Outcome r = run(f, {}, &ctx);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.first, c.want) << int(c.before) << "->" << int(c.now);
    }
}

// A function with no blocks, a jump to a block that does not exist and a return of a variable that
// does not exist each yield a null pointer, which callers must test before they enter the code.
TEST(Lowering, MalformedFunctionsGiveNoCode) {
    JitFunc none;
    none.name = "empty";
    EXPECT_FALSE(module().compile_cached(none));
    JitFunc bad_jump = straight(0, 1, {}, 0);
    bad_jump.blocks[0].term = term::Jump{3};
    EXPECT_FALSE(module().compile_cached(bad_jump));
    JitFunc bad_result = straight(0, 1, {}, 1);
    EXPECT_FALSE(module().compile_cached(bad_result));
}

TEST(Lowering, EqualFunctionsCompileOnceAndWrittenBackIsPartOfTheKey) {
    // Earlier tests may have compiled functions in this process, so the counters start again from
    // zero before anything is counted.
    reset_compile_stats();
    JitFunc f = straight(2, 3, {inst::Bin{JitBinOp::Xor, 2, 0, 1}, inst::Pos{77}}, 2);
    f.name = "a";
    JitFunc g = f;
    g.name = "b";
    auto c1 = module().compile_cached(f);
    auto c2 = module().compile_cached(g);
    // The same object, not just equal code: the second function differs in its name alone.
    EXPECT_EQ(c1.get(), c2.get());
    EXPECT_EQ(compile_stats().functions, 1u);
    JitFunc h = f;
    // The blocks stay the same, but the return now also stores a frame word, so sharing the first
    // code would leave that word unwritten.
    h.written_back = {0};
    auto c3 = module().compile_cached(h);
    EXPECT_NE(c1.get(), c3.get());
    EXPECT_EQ(compile_stats().functions, 2u);
    // The text is matched up to the time, which differs from run to run. The two blocks are one
    // for each compiled function.
    EXPECT_NE(format_compile_stats(compile_stats()).find("[compiled 2 functions (2 blocks) on this thread in "),
              std::string::npos);
}

}  // namespace
}  // namespace vexa::jit

namespace vexa::jit {
namespace {

// Uses a module of its own, because the shared one is made with the default settings. The map is
// the text file that perf reads from /tmp, named after the process number, with an address, a size
// and a name on each line.
TEST(PerfMap, EachCompiledFunctionGetsALine) {
    JitSettings s;
    s.perf_map = true;
    RuntimeSymbols symbols;
    symbols.named.push_back({"vexa_rt_op", reinterpret_cast<uint64_t>(&stub_op)});
    auto made = new_jit_module(symbols, s);
    ASSERT_TRUE(made.has_value());
    JitFunc f = straight(1, 2, {inst::Bin{JitBinOp::WrapAdd, 1, 0, 0}}, 1);
    f.name = "tb.p1";
    std::shared_ptr<const CompiledCode> code = (*made)->compile_cached(f);
    ASSERT_TRUE(code);
    std::ifstream in("/tmp/perf-" + std::to_string(::getpid()) + ".map");
    // Only the last line is kept: the file may hold lines for other functions, and this one was
    // compiled just now.
    std::string line, last;
    while (std::getline(in, line)) last = line;
    std::istringstream words(last);
    std::string address, size, name;
    words >> address >> size >> name;
    EXPECT_EQ(address, fmt::format("{:x}", code->address));
    EXPECT_NE(size, "0");
    // The size has to be lower-case hexadecimal with no prefix, like the address.
    EXPECT_EQ(size.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(name, "vhdl:tb.p1");
    // The name depends on the process number, so without this each run would leave another file
    // behind.
    std::remove(("/tmp/perf-" + std::to_string(::getpid()) + ".map").c_str());
}

}  // namespace
}  // namespace vexa::jit

namespace vexa::jit {
namespace {

// The order in which the stubs below were reached. A test clears it before each case and compares
// it as a whole, so an extra or misplaced call fails too.
std::vector<std::string> g_direct;
int32_t g_callee_status = 0;
uint64_t g_slow_answer = 0;

// Writes its result before it returns whatever status the test has set, even a failing one. An 11
// that turns up where another path should have answered is therefore visible.
int32_t stub_callee(RtContext*, uint64_t* args, uint64_t* result, int64_t) {
    g_direct.push_back("callee");
    result[0] = args[0] + 1;
    return g_callee_status;
}

// Stands for the interpreter: it adds 100 where the compiled callee adds 1, so the result tells
// who computed it. A zero answer means success; any other makes the caller give up.
uint64_t stub_slow(RtContext*, uint64_t site, uint64_t args, uint64_t words, uint64_t result) {
    g_direct.push_back(fmt::format("slow {} {}", site, words));
    reinterpret_cast<uint64_t*>(result)[0] = reinterpret_cast<uint64_t*>(args)[0] + 100;
    return g_slow_answer;
}

// Writes the fixed result 9, which neither the callee nor the slow path gives for the argument 10.
uint64_t stub_finish(RtContext*, uint64_t site, uint64_t, uint64_t words, uint64_t result) {
    g_direct.push_back(fmt::format("finish {} {}", site, words));
    reinterpret_cast<uint64_t*>(result)[0] = 9;
    return 0;
}

uint64_t stub_locate(RtContext* ctx, uint64_t op, uint64_t, uint64_t, uint64_t, uint64_t, uint64_t, uint64_t) {
    g_direct.push_back(fmt::format("op {}", op));
    ctx->bail_out = 1;
    return 0;
}

TEST(Lowering, DirectCallsGoThroughTheCellOrTheInterpreter) {
    RuntimeSymbols symbols;
    symbols.named.push_back({"vexa_rt_op", reinterpret_cast<uint64_t>(&stub_locate)});
    symbols.named.push_back({"vexa_rt_call_slow", reinterpret_cast<uint64_t>(&stub_slow)});
    symbols.named.push_back({"vexa_rt_finish", reinterpret_cast<uint64_t>(&stub_finish)});
    auto made = new_jit_module(symbols, JitSettings{});
    ASSERT_TRUE(made.has_value());
    // The code holds the address of this cell and reads it at each call. The test can thus switch
    // between a compiled callee and none without compiling the caller again, and the cell must
    // outlive the code.
    static uint64_t cell = 0;
    // The call has site 7, puts its result in variable 1 and passes one argument word. The last
    // field is the block to go to when the callee suspends; here there is none.
    JitFunc f = straight(1, 2, {inst::DArg{0, 0}, inst::DCall{7, reinterpret_cast<int64_t>(&cell), 1, 1, 1, 3, 4, std::nullopt}}, 1);
    std::shared_ptr<const CompiledCode> code = (*made)->compile_cached(f);
    ASSERT_TRUE(code);
    struct Case {
        bool compiled;
        int32_t callee_status;
        uint64_t slow_answer;
        int32_t status;
        uint64_t result;
        std::vector<std::string> calls;
    };
    const std::string locate = fmt::format("op {}", rt_op::kLocateError);
    // An empty cell goes straight to the slow path. A callee that returns 3 or 4 is completed by
    // the finish function, while 1, or 5 without a suspend target, has the whole call done again
    // by the slow path, whose 110 replaces the 11 already written. If the slow path fails as well,
    // the error is located and the caller gives up with status 1.
    const Case cases[] = {
        {false, 0, 0, 0, 110, {"slow 7 1"}},
        {true, 0, 0, 0, 11, {"callee"}},
        {true, 5, 0, 0, 110, {"callee", "slow 7 1"}},  // no suspend target
        {true, 3, 0, 0, 9, {"callee", "finish 7 1"}},
        {true, 4, 0, 0, 9, {"callee", "finish 7 1"}},
        {true, 1, 0, 0, 110, {"callee", "slow 7 1"}},
        {true, 1, 1, 1, 0, {"callee", "slow 7 1", locate}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.compiled << " " << c.callee_status << " " << c.slow_answer);
        g_direct.clear();
        cell = c.compiled ? reinterpret_cast<uint64_t>(&stub_callee) : 0;
        g_callee_status = c.callee_status;
        g_slow_answer = c.slow_answer;
        std::vector<uint64_t> frame = {10, 0, 0, 0};
        RtContext ctx;
        EntryResult r = call_compiled_entry(*code, &ctx, frame.data(), frame.size(), -1);
        EXPECT_EQ(r.status, c.status);
        if (c.status == 0) {
            EXPECT_EQ(r.first, c.result);
        }
        EXPECT_EQ(g_direct, c.calls);
        // File and position are checked when a compiled callee was entered; for an empty cell the
        // test makes no claim about them.
        if (c.compiled) {
            EXPECT_EQ(ctx.file, 3u);
            EXPECT_EQ(ctx.position, 4u);
        }
    }
}

}  // namespace
}  // namespace vexa::jit

namespace vexa::jit {
namespace {

// The call-chain stack of one test "process": records of saved words and resume tags.
struct ChainRecord {
    std::vector<uint64_t> words;
    uint64_t tag = 0;
};
// Selects the chain the stubs work on. A test must point it at the right chain before it enters
// the code, since the compiled code knows nothing of the switch.
std::vector<ChainRecord>* g_chain = nullptr;
std::vector<std::string> g_chain_log;

// The words are copied, because the frame they come from is gone once the suspended function has
// returned. The log shows the tag and the first word, or 0 when there are no words.
uint64_t stub_chain_push(RtContext*, uint64_t tag, uint64_t words, uint64_t count, uint64_t) {
    const auto* w = reinterpret_cast<const uint64_t*>(words);
    g_chain->push_back({std::vector<uint64_t>(w, w + count), tag});
    g_chain_log.push_back(fmt::format("push {} {}", tag, count ? w[0] : 0));
    return 0;
}

// A missing record or a different word count is answered with all ones, and the chain and the
// destination stay untouched. Otherwise the words go to the destination and the tag tells the
// caller where its callee has to go on.
uint64_t stub_chain_pop(RtContext*, uint64_t destination, uint64_t count) {
    if (g_chain->empty() || g_chain->back().words.size() != count) return static_cast<uint64_t>(-1);
    ChainRecord r = std::move(g_chain->back());
    g_chain->pop_back();
    std::copy(r.words.begin(), r.words.end(), reinterpret_cast<uint64_t*>(destination));
    g_chain_log.push_back(fmt::format("pop {}", r.tag));
    return r.tag;
}

uint64_t stub_chain_locate(RtContext* ctx, uint64_t op, uint64_t, uint64_t, uint64_t, uint64_t, uint64_t, uint64_t) {
    g_chain_log.push_back(fmt::format("op {}", op));
    ctx->bail_out = 1;
    return 0;
}

// A callee that adds 100 to its argument, suspends `times` times adding 1 at each resume, and
// returns the sum; its caller calls it, suspends behind it, and resumes it until it returns.
TEST(Lowering, CallsSuspendThroughTheChainAndResumeWhereTheyStood) {
    RuntimeSymbols symbols;
    symbols.named.push_back({"vexa_rt_op", reinterpret_cast<uint64_t>(&stub_chain_locate)});
    symbols.named.push_back({"vexa_rt_call_slow", reinterpret_cast<uint64_t>(&stub_slow)});
    symbols.named.push_back({"vexa_rt_finish", reinterpret_cast<uint64_t>(&stub_finish)});
    symbols.named.push_back({"vexa_rt_chain_push", reinterpret_cast<uint64_t>(&stub_chain_push)});
    symbols.named.push_back({"vexa_rt_chain_pop", reinterpret_cast<uint64_t>(&stub_chain_pop)});
    auto made = new_jit_module(symbols, JitSettings{});
    ASSERT_TRUE(made.has_value());
    // Block 0 adds 100, blocks 1 to `times` suspend, and the last block returns. For times = 1,
    // block 1 suspends towards block 2, which adds 1 and returns: 5 becomes 105, then 106. The sum
    // in variable 1 is the one saved word, so it alone survives a suspension.
    auto callee = [](uint32_t times) {
        JitFunc g;
        g.name = fmt::format("g{}", times);
        g.param_words = 1;
        g.var_count = 3;
        g.result_words = 1;
        g.saved_vars = {1};
        g.resume_anywhere = true;
        g.blocks.push_back({{inst::Const{2, 100}, inst::Bin{JitBinOp::Add, 1, 0, 2}}, term::Jump{1}});
        for (uint32_t k = 0; k < times; ++k)
            g.blocks.push_back({{}, term::Suspend{std::nullopt, 2 + k, 0}});
        g.blocks.push_back({{inst::Const{2, 1}}, term::Return{1}});
        // Each resume block adds 1 before it suspends again or returns.
        for (uint32_t k = 1; k <= times; ++k) {
            // Put in front, so the addition comes before the block's suspension or return. Block k
            // + 1 is the one that the suspension in block k names.
            g.blocks[k + 1].insts.insert(g.blocks[k + 1].insts.begin(),
                                         {inst::Const{2, 1}, inst::Bin{JitBinOp::Add, 1, 1, 2}});
        }
        return g;
    };
    static uint64_t cell = 0;
    // Block 0 calls and block 2 resumes the callee; both go to block 3 with the result, or to
    // block 1 when the callee suspends. Block 1 suspends the caller itself and names block 2, so a
    // callee that suspends repeatedly leads round blocks 1 and 2 until it returns. `words` is the
    // number of saved words the resume expects in the callee's record.
    auto caller = [](uint32_t words) {
        JitFunc f;
        f.name = "f";
        f.param_words = 1;
        f.var_count = 6;
        f.result_words = 1;
        f.saved_vars = {0};
        f.resume_anywhere = true;
        const auto slot = reinterpret_cast<int64_t>(&cell);
        f.blocks.push_back({{inst::DArg{0, 0}, inst::DCall{1, slot, 5, 1, 1, 3, 4, 1}}, term::Jump{3}});
        f.blocks.push_back({{}, term::Suspend{std::nullopt, 2, 0}});
        f.blocks.push_back({{inst::DResume{1, slot, 5, words, 0, 1, 3, 4, 1}}, term::Jump{3}});
        f.blocks.push_back({{}, term::Return{5}});
        return f;
    };
    // Compiled once for all the callees that follow; they are exchanged through the cell.
    std::shared_ptr<const CompiledCode> f = (*made)->compile_cached(caller(1));
    ASSERT_TRUE(f);
    // Runs the caller for argument `x` on `chain` until it stops suspending.
    auto run_to_end = [&](std::vector<ChainRecord>& chain, uint64_t x, int& suspensions) {
        g_chain = &chain;
        std::vector<uint64_t> frame = {x, 0, 0, 0};
        RtContext ctx;
        EntryResult r = call_compiled_entry(*f, &ctx, frame.data(), frame.size(), -1);
        // The callee pushes its record first and the caller after it, so the top one belongs to
        // the caller. The test takes that one off itself and enters at its tag; the callee's
        // record stays below for the resume in block 2 to fetch.
        while (r.status == 5 && !chain.empty()) {
            ++suspensions;
            ChainRecord top = std::move(chain.back());
            chain.pop_back();
            frame = top.words;
            // The saved words come first, and the rest of the frame is zero again.
            frame.resize(4);
            r = call_compiled_entry(*f, &ctx, frame.data(), frame.size(), static_cast<int64_t>(top.tag));
        }
        return r;
    };
    for (uint32_t times : {0u, 1u, 3u}) {
        SCOPED_TRACE(times);
        std::shared_ptr<const CompiledCode> g = (*made)->compile_cached(callee(times));
        ASSERT_TRUE(g);
        cell = g->address;
        std::vector<ChainRecord> chain;
        int suspensions = 0;
        g_chain_log.clear();
        EntryResult r = run_to_end(chain, 5, suspensions);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.first, 105u + times);
        EXPECT_EQ(suspensions, static_cast<int>(times));
        EXPECT_TRUE(chain.empty());
        if (times == 1) {
            // The callee saves its sum 105, then the caller saves its argument 5, each to go on at
            // its own block 2. The single pop is the resume fetching the callee's record; the
            // test's own removal of the caller's record does not pass through the stub.
            const std::vector<std::string> log = {"push 2 105", "push 2 5", "pop 2"};
            EXPECT_EQ(g_chain_log, log);
        }
    }
    // Two callers suspended in the same callee at once, each with a chain of its own.
    std::shared_ptr<const CompiledCode> g = (*made)->compile_cached(callee(2));
    // Both callers run the same code with the same cell and context, so all that keeps them apart
    // is the chain selected at the time.
    cell = g->address;
    std::vector<ChainRecord> a, b;
    RtContext ctx;
    std::vector<uint64_t> fa = {7, 0, 0, 0}, fb = {70, 0, 0, 0};
    g_chain = &a;
    ASSERT_EQ(call_compiled_entry(*f, &ctx, fa.data(), fa.size(), -1).status, 5);
    g_chain = &b;
    ASSERT_EQ(call_compiled_entry(*f, &ctx, fb.data(), fb.size(), -1).status, 5);
    EntryResult ra{}, rb{};
    // The first entry already ran up to the first suspension, so two resumes finish a callee that
    // suspends twice: the first ends in another suspension, the second returns.
    for (int step = 0; step < 2; ++step) {
        for (auto [chain, out] : {std::pair{&a, &ra}, std::pair{&b, &rb}}) {
            // Switched before every entry, as the two chains take turns. 7 gives 107 + 2 = 109 and
            // 70 gives 170 + 2 = 172, so a mix-up would show in the sums.
            g_chain = chain;
            ChainRecord top = std::move(chain->back());
            chain->pop_back();
            std::vector<uint64_t> frame = top.words;
            frame.resize(4);
            *out = call_compiled_entry(*f, &ctx, frame.data(), frame.size(), static_cast<int64_t>(top.tag));
        }
    }
    EXPECT_EQ(ra.status, 0);
    EXPECT_EQ(ra.first, 109u);
    EXPECT_EQ(rb.status, 0);
    EXPECT_EQ(rb.first, 172u);
    // A resume without the callee's record, with another word count, or without callee code
    // locates the failure and gives up.
    const std::string locate = fmt::format("op {}", rt_op::kLocateError);
    struct Bad {
        uint32_t words;
        bool record, code;
    };
    // In turn: an empty chain, a record of one word where two are expected, and a good record with
    // an empty cell.
    for (const Bad& c : {Bad{1, false, true}, Bad{2, true, true}, Bad{1, true, false}}) {
        SCOPED_TRACE(testing::Message() << c.words << c.record << c.code);
        std::shared_ptr<const CompiledCode> h = (*made)->compile_cached(caller(c.words));
        ASSERT_TRUE(h);
        std::vector<ChainRecord> chain;
        // The record that the callee would leave for the argument 5: the sum 105, to go on at
        // block 2.
        if (c.record) chain.push_back({{105}, 2});
        g_chain = &chain;
        g_chain_log.clear();
        cell = c.code ? g->address : 0;
        std::vector<uint64_t> frame = {5, 0, 0, 0};
        RtContext local;
        // Enters the caller at its resume block directly, with no call before it.
        EXPECT_EQ(call_compiled_entry(*h, &local, frame.data(), frame.size(), 2).status, 1);
        ASSERT_FALSE(g_chain_log.empty());
        // Just the last entry is compared, so a pop logged before the failure does not matter.
        EXPECT_EQ(g_chain_log.back(), locate);
    }
    // The chains it pointed to are local to this test.
    g_chain = nullptr;
}

}  // namespace
}  // namespace vexa::jit
