/*
 * Checks what the JIT can do with a function short of compiling it: print it, compare and hash its
 * blocks, build its cache key, format the compile statistics and accept or refuse an optimisation
 * level. Most tests start from the two-block function of sample() and either compare its text
 * exactly or alter one field of a copy and expect both equality and hash to notice. Nothing here
 * compiles a function, and the last test also expects the code generator not to be mapped yet.
 */
#include <gtest/gtest.h>

#include "jit/backend.h"
#include "jit/ir.h"

namespace vexa::jit {
namespace {

// Block 0 takes the parameter modulo -2, checks the result against 0 to 9 and branches on it;
// block 1 makes a runtime call with one variable, one immediate and four blank operands. The
// function is dumped, compared and hashed but not run.
JitFunc sample() {
    JitFunc f;
    f.name = "/top/p";
    f.var_count = 3;
    f.param_words = 1;
    f.result_words = 1;
    f.blocks.push_back({{inst::Pos{5}, inst::Const{1, -2}, inst::Bin{JitBinOp::Mod, 2, 0, 1},
                         inst::Check{2, 0, 9, 4, false}},
                        term::Branch{2, 1, 0}});
    f.blocks.push_back({{inst::Rt{RtOp{24}, 2, {JitOperand::var(1), JitOperand::imm(7), {}, {}, {}, {}}}},
                        term::Return{2}});
    return f;
}

// An empty name means the operation is unknown to the lookup.
const char* names(uint8_t op) { return op == 24 ? "ArithError" : ""; }

TEST(JitIr, DumpNamesEveryFieldAndTheTerminator) {
    EXPECT_EQ(dump_func(sample(), "/top/p", &names),
              "[jit] /top/p block 0:\n"
              "    Pos(5)\n"
              "    Const { dst: 1, v: -2 }\n"
              "    Bin { op: Mod, dst: 2, a: 0, b: 1 }\n"
              "    Check { v: 2, lo: 0, hi: 9, ty: 4, located: false }\n"
              "    -> Branch { cond: 2, then: 1, other: 0 }\n"
              "[jit] /top/p block 1:\n"
              "    Rt { op: ArithError, dst: Some(2), args: [Var(1), Imm(7), Imm(0), Imm(0), Imm(0), Imm(0)] }\n"
              "    -> Return(2)\n");
    // With no lookup passed, the operation prints as its number, and blank operands print as
    // Imm(0).
    EXPECT_EQ(format_inst(inst::Rt{RtOp{99}, std::nullopt, {}}), "Rt { op: 99, dst: None, args: [Imm(0), Imm(0), Imm(0), Imm(0), Imm(0), Imm(0)] }");
    EXPECT_EQ(format_term(term::GiveUp{}), "GiveUp");
    EXPECT_EQ(format_term(term::Suspend{std::array<uint32_t, 3>{1, 2, 3}, 4, -1}),
              "Suspend { wait: Some([1, 2, 3]), resume: 4, statics: -1 }");
}

TEST(JitIr, EqualityAndHashFollowEveryField) {
    const JitFunc a = sample();
    EXPECT_TRUE(blocks_equal(a.blocks, clone_blocks(a.blocks)));
    EXPECT_EQ(hash_blocks(1, a.blocks), hash_blocks(1, clone_blocks(a.blocks)));
    // Each change: one field, one tag, one operand kind.
    std::vector<JitFunc> changed(5, a);
    std::get<inst::Const>(changed[0].blocks[0].insts[1]).v = -3;
    changed[1].blocks[0].insts[1] = inst::Copy{1, 0};
    // Imm(7) becomes Var(7): the number stays, so only the operand's kind can tell the two apart.
    std::get<inst::Rt>(changed[2].blocks[1].insts[0]).args[1] = JitOperand::var(7);
    // The same two targets, swapped.
    changed[3].blocks[0].term = term::Branch{2, 0, 1};
    std::get<inst::Check>(changed[4].blocks[0].insts[3]).located = true;
    for (const JitFunc& c : changed) {
        EXPECT_FALSE(blocks_equal(a.blocks, c.blocks));
        EXPECT_NE(hash_blocks(1, a.blocks), hash_blocks(1, c.blocks));
    }
}

TEST(JitIr, CacheKeyIgnoresTheNameButNotWhatReturnWrites) {
    const JitFunc a = sample();
    JitFunc renamed = a;
    renamed.name = "/top/q";
    CacheKey ka{a}, kr{renamed};
    // Both names are emptied by hand, so the comparison covers the rest of the key.
    ka.func.name.clear();
    kr.func.name.clear();
    EXPECT_EQ(ka, kr);
    EXPECT_EQ(hash_compile_request(ka), hash_compile_request(kr));
    std::vector<JitFunc> others(5, a);
    // Each copy differs from the sample outside its blocks, so a key made of the blocks alone
    // would mix them up.
    others[0].written_back = {0};
    others[1].result_words = 2;
    others[2].result_real = true;
    others[3].saved_vars = {1};
    others[4].entries = {0};
    for (JitFunc& o : others) {
        o.name.clear();
        CacheKey k{o};
        EXPECT_FALSE(ka == k);
        EXPECT_NE(hash_compile_request(ka), hash_compile_request(k));
    }
}

TEST(JitIr, CompileStatsLineOnlyWhenSomethingWasCompiled) {
    EXPECT_EQ(format_compile_stats(CompileStats{}), "");
    CompileStats s{3, 12, std::chrono::milliseconds(7)};
    EXPECT_EQ(format_compile_stats(s), "\n[compiled 3 functions (12 blocks) on this thread in 7 ms]\n");
}

TEST(JitIr, AnUnknownOptimisationLevelLeavesNoModule) {
    JitSettings s;
    s.opt = "fast";
    auto m = new_jit_module({}, s);
    ASSERT_FALSE(m.has_value());
    EXPECT_EQ(m.error(), "VEXA_JIT_OPT=fast is not none, speed or speed_and_size: nothing is compiled to native code");
    for (const char* ok : {"none", "speed", "speed_and_size"}) {
        s.opt = ok;
        EXPECT_TRUE(new_jit_module({}, s).has_value()) << ok;
    }
    // Making a module maps no generator.
    EXPECT_FALSE(llvm_module_mapped());
}

}  // namespace
}  // namespace vexa::jit
