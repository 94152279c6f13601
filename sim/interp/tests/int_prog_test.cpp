// Integer programs against the full evaluation of the expressions they replace: the same value
// whenever the program gives one, and a decline wherever the full evaluation fails or the
// program cannot read its operands.

#include <gtest/gtest.h>

#include "sim/fast_loop.h"
#include "sim/interp/statements.h"
#include "sim/interp/tests/eval_fixture.h"

namespace vexa::sim {
namespace {

using testing::EvalFixture;

class IntProgTest : public EvalFixture {
protected:
    // For each variable assignment of the process: "prog V" when its value is a program that
    // gives V, "declines" when it is a program that declines, "plain" when it is no program;
    // then " / " and the full evaluation's value or error. The target takes the full value.
    std::vector<std::string> run_programs() {
        code_ = process_code();
        ExecCtx c = ctx();
        frame_ = std::make_unique<Frame>(new_frame(code_, scope_));
        std::vector<std::string> out;
        for (uint64_t at = 0; at < code_->ops.size(); ++at) {
            const CodeOp& op = code_->ops[at];
            if (op.get_if<op::Elab>()) {
                frame_->pc = at;
                StepResult r = exec_statement(c, *frame_);
                EXPECT_TRUE(r.has_value()) << (r ? "" : r.error());
                continue;
            }
            const auto* a = op.get_if<op::VarAssign>();
            if (!a) continue;
            std::string line = "plain";
            const Lx* full = &a->value;
            if (const auto* p = a->value.get_if<lx::ProgNode>()) {
                std::optional<int64_t> r = run_int_prog(p->prog, *frame_);
                line = r ? "prog " + std::to_string(*r) : "declines";
                full = p->replaced.get();
            }
            EvalResult v = eval_expr(c, *full, *frame_);
            line += " / " + (v ? debug_text(*v) : v.error());
            out.push_back(line);
            if (v) scope_set_slot(*frame_->scope, a->target.get_if<lx::Local>()->slot, *v);
        }
        return out;
    }
};

TEST_F(IntProgTest, ProgramsAgreeWithTheFullEvaluation) {
    const struct {
        const char* stmt;
        const char* want;
    } cases[] = {
        {"r := i + 1;", "prog 8 / Int(8)"},
        {"r := m mod n;", "prog 1 / Int(1)"},
        {"r := m rem n;", "prog -1 / Int(-1)"},
        {"r := m / n;", "prog -3 / Int(-3)"},
        {"r := i mod (n - 5);", "prog -2 / Int(-2)"},
        {"r := i / z;", "declines / division by zero"},
        {"r := i mod z;", "declines / division by zero in mod"},
        {"t := bt + 1 fs;",
         "declines / the value of 9223372036854775807 fs + 1 fs is out of the range of type TIME "
         "(-9223372036854775808 fs to 9223372036854775807 fs)"},
        {"t := lt / (n - 3);",
         "declines / the value of -9223372036854775808 fs / -1 is out of the range of type TIME "
         "(-9223372036854775808 fs to 9223372036854775807 fs)"},
        {"r := v(i) + v(0);", "prog 59 / Int(59)"},
        {"r := v(i + 10);", "declines / index 17 is out of the range 0 to 9 of ARR"},
        {"r := v'high * 10 + v'low;", "prog 90 / Int(90)"},
        {"b := d'length = 6;", "prog 1 / Int(1)"},
        {"r := d'left - d'right;", "prog 5 / Int(5)"},
        {"b := i > 3 and v(2) = 4;", "prog 1 / Int(1)"},
        {"b := i < 3 nor m = n;", "prog 1 / Int(1)"},
        {"b := i < 3 nand m = n;", "prog 1 / Int(1)"},
        {"r := w(3) * 2;", "prog 8 / Int(8)"},
        {"r := w(i + 4);", "declines / index 11 is out of the range 1 to 10 of alias w (subtype ARR)"},
        {"b := character'pos(ch) = 65;", "prog 1 / Int(1)"},
        {"t := 3 ns * i;", "prog 21000000 / Int(21000000)"},
        {"r := integer(x) + 1;", "plain / Int(4)"},
        // Constant operands, folded into the operation that reads them.
        {"r := m mod 4;", "prog 1 / Int(1)"},
        {"r := m mod 1024;", "prog 1017 / Int(1017)"},
        {"r := m mod 1;", "prog 0 / Int(0)"},
        {"r := m rem 4;", "prog -3 / Int(-3)"},
        {"r := m / 2;", "prog -3 / Int(-3)"},
        {"r := 10 - i;", "prog 3 / Int(3)"},
        {"r := 3 * m;", "prog -21 / Int(-21)"},
        {"b := 7 = i;", "prog 1 / Int(1)"},
        {"r := v(3) + 1;", "prog 10 / Int(10)"},
        {"r := i * 2147483647 * 2147483647 * 4;", "declines / integer overflow in 15032385529 * 2147483647"},
    };
    std::string stmts;
    for (const auto& c : cases) stmts += std::string(c.stmt) + "\n";
    analyse(process_text(
        "type arr is array (natural range <>) of integer;\n"
        "variable i : integer := 7; variable m : integer := -7; variable n : integer := 2;\n"
        "variable z : integer := 0; variable r : integer := 0; variable b : boolean;\n"
        "variable bt : time := time'high; variable lt : time := time'low;\n"
        "variable v : arr(0 to 9) := (10, 1, 4, 9, 16, 25, 36, 49, 64, 81);\n"
        "variable d : arr(7 downto 2) := (others => 0);\n"
        "alias w : arr(1 to 10) is v;\n"
        "variable ch : character := 'A'; variable t : time; variable x : real := 3.4;",
        stmts));
    std::vector<std::string> got = run_programs();
    ASSERT_EQ(got.size(), std::size(cases));
    for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], cases[i].want) << cases[i].stmt;
}

TEST_F(IntProgTest, SlotsThatHoldNoIntegerDecline) {
    analyse(process_text("variable x : real := 1.5;", "x := x + 1.0;"));
    Frame frame = new_frame(process_code(), scope_);
    // A program over a slot holding a Real, as a hand-made program may meet one.
    scope_set_slot(*frame.scope, 0, Value::of_real(1.5));
    EXPECT_EQ(run_int_prog(make_prog({prog::Slot{0, 0}}, 0), frame), std::nullopt);
    scope_set_slot(*frame.scope, 0, Value::of_int(-4));
    EXPECT_EQ(run_int_prog(make_prog({prog::Slot{0, 0}}, 0), frame), -4);
    // An empty program gives its result register: 0.
    EXPECT_EQ(run_int_prog(make_prog({}, 3), frame), 0);
}

TEST_F(IntProgTest, RowsOfTheRunningProcess) {
    analyse(process_text("variable x : integer := 2;", "x := x + 1;"));
    Frame frame = new_frame(process_code(), scope_);
    scope_set_slot(*frame.scope, 0, Value::of_int(2));
    const std::vector<Value> rows = {Value::of_int(5), Value::of_real(0.5), Value::of_int(-7)};
    // slot 0 * row r + 3
    auto program = [](uint32_t row) {
        return make_prog({prog::Slot{0, 0}, prog::Row{1, row}, prog::Bin{ProgBinOp::Mul, 2, 0, 1},
                          prog::Const{3, 3}, prog::Bin{ProgBinOp::Add, 4, 2, 3}},
                         4);
    };
    const struct {
        uint32_t row;
        std::span<const Value> rows;
        std::optional<int64_t> want;
    } cases[] = {
        {0, rows, 13},
        {2, rows, -11},
        {1, rows, std::nullopt},  // a real row
        {3, rows, std::nullopt},  // past the rows
        {0, {}, std::nullopt},    // outside a process
    };
    for (const auto& c : cases)
        EXPECT_EQ(run_int_prog(program(c.row), frame, c.rows), c.want) << c.row;
    // A call's arguments have no rows.
    const int64_t args[] = {2};
    EXPECT_EQ(run_int_prog_on(program(0), args), std::nullopt);
}

}  // namespace
}  // namespace vexa::sim
