#include <gtest/gtest.h>

#include "kernel/kernel.h"
#include "sim/code.h"
#include "sim/debug_form.h"

namespace vexa::sim {
namespace {

TEST(CodeModel, DelayKindMapsToTheKernelsNumbering) {
    const struct {
        DelayKind code;
        kernel::DelayKind kernel;
        uint8_t code_number;
    } cases[] = {
        {DelayKind::Transport, kernel::DelayKind::Transport, 0},
        {DelayKind::Inertial, kernel::DelayKind::Inertial, 1},
        {DelayKind::Reject, kernel::DelayKind::Reject, 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(static_cast<uint8_t>(c.code), c.code_number);
        EXPECT_EQ(to_kernel_delay(c.code), c.kernel) << debug_form(c.code);
    }
}

TEST(CodeModel, OpKindNumbersAndNames) {
    const struct {
        OpKind k;
        int number;
        const char* name;
    } cases[] = {
        {OpKind::Len, 1, "Len"},          {OpKind::Call, 21, "Call"},
        {OpKind::SigEdge, 58, "SigEdge"}, {OpKind::IndexFailConst, 57, "IndexFailConst"},
        {OpKind::RealCheck, 133, "RealCheck"}, {OpKind::PhysReal, 135, "PhysReal"},
        {OpKind::WriteLine, 136, "WriteLine"}, {OpKind::TimeImage, 137, "TimeImage"},
        {OpKind::DriveNull, 138, "DriveNull"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(static_cast<int>(c.k), c.number) << c.name;
        EXPECT_EQ(debug_form(c.k), c.name);
    }
    EXPECT_EQ(op_kind_name(static_cast<OpKind>(0)), "");
    EXPECT_EQ(op_kind_name(static_cast<OpKind>(kOpKindCount + 1)), "");
    // Every operation has a name and the names are distinct.
    std::vector<std::string_view> names;
    for (int i = 1; i <= kOpKindCount; ++i) {
        std::string_view n = op_kind_name(static_cast<OpKind>(i));
        EXPECT_FALSE(n.empty()) << i;
        EXPECT_EQ(std::count(names.begin(), names.end(), n), 0) << n;
        names.push_back(n);
    }
}

TEST(CodeModel, OnceFilledCellsPrintWhetherFilled) {
    op::Call call{sema::DeclId(3), {}, std::nullopt, 7u, Rc<PlanCell>::make()};
    EXPECT_EQ(debug_form(CodeOp{call}),
              "Call { proc: DeclId(3), args: [], object: None, pos: Some(7), plan: "
              "OnceCell(<uninit>) }");
    call.plan->cell.get_or_fill([] { return std::optional<Rc<CallPlan>>(); });
    EXPECT_EQ(debug_form(CodeOp{call}),
              "Call { proc: DeclId(3), args: [], object: None, pos: Some(7), plan: "
              "OnceCell(None) }");

    CallPlan plan;
    plan.func = sema::DeclId(3);
    plan.code = Rc<Code>::make();
    plan.code->ops.push_back(CodeOp{op::End{}});
    plan.code->slots = Rc<SlotMap>::make();
    plan.checks = {check::General{}, check::Pass{}, check::Array{1, Dir::Downto, 8},
                   check::Int{0, 9}};
    plan.native = Rc<NativeCell>::make();
    EXPECT_EQ(debug_form(plan),
              "CallPlan { func: DeclId(3), code: Code { ops: [End], loop_states: 0, file: None, "
              "process: false, slots: {}, ieee: false, subprogram: None }, region: RegionId(0), "
              "params: [], checks: [General, Pass, Array { left: 1, dir: Downto, len: 8 }, Int { "
              "lo: 0, hi: 9 }], ret: None, native: OnceCell(<uninit>), impure: false }");
    plan.native->cell.get_or_fill([] { return std::shared_ptr<NativeCode>(); });
    EXPECT_NE(debug_form(plan).find("native: OnceCell(native code)"), std::string::npos);
}

TEST(CodeModel, AFillThatFillsTheCellFromInsideItselfIsAnInternalError) {
    OnceCell<int> cell;
    try {
        cell.get_or_fill([&] {
            cell.get_or_fill([] { return 1; });
            return 2;
        });
        ADD_FAILURE() << "no internal error";
    } catch (const InternalError& e) {
        EXPECT_EQ(e.message(), "reentrant init");
    }
    EXPECT_EQ(*cell.value, 1);
}

TEST(CodeModel, FastFormsAndPrograms) {
    Prog p = make_prog({prog::Const{0, 5}, prog::Slot{1, 2}, prog::Bin{ProgBinOp::Add, 2, 0, 1},
                        prog::Bound{3, 2, 4}},
                       2);
    EXPECT_EQ(debug_form(p),
              "Prog { code: [Const { dst: 0, v: 5 }, Slot { dst: 1, slot: 2 }, Bin { op: Add, "
              "dst: 2, a: 0, b: 1 }, Bound { dst: 3, slot: 2, which: 4 }], result: 2 }");
    FastStmt exit{fast::Exit{std::nullopt, 4}};
    FastStmt slow{fast::Slow{9}};
    EXPECT_EQ(debug_form(exit), "Exit(None, 4)");
    EXPECT_EQ(debug_form(slow), "Slow(9)");
    EXPECT_EQ(debug_form(FastStmt{fast::If{{}, {}, 3}}), "If { arms: [], otherwise: [], at: 3 }");
    EXPECT_EQ(debug_form(CodeOp{op::FastFor{}}), "FastFor(None)");
    EXPECT_EQ(debug_form(CodeOp{op::Jump{4}}), "Jump(4)");
    EXPECT_EQ(debug_form(CodeOp{op::Return{}}), "Return(None)");
}

TEST(CodeModel, OperationsOwnTheirPartsThroughCopiesMovesAndGrowth) {
    const CodeOp cases[] = {
        CodeOp{op::Jump{4}},
        CodeOp{op::ForNext{2, 1, 7, 9u}},
        CodeOp{op::Call{sema::DeclId(3), {}, std::nullopt, 7u, Rc<PlanCell>::make()}},
        CodeOp{op::FastFor{}},
        CodeOp{op::End{}},
    };
    std::vector<CodeOp> grown;
    for (const CodeOp& c : cases) {
        const std::string form = debug_form(c);
        CodeOp copy = c;
        EXPECT_EQ(copy.tag(), c.tag()) << form;
        if (auto* j = copy.get_if<op::Jump>()) j->to = 99;
        if (auto* f = copy.get_if<op::ForNext>()) f->body = 99;
        EXPECT_EQ(debug_form(c), form) << "a copy shares its original's parts";
        const std::string changed = debug_form(copy);
        CodeOp moved = std::move(copy);
        EXPECT_EQ(copy.tag(), CodeOpTag::End);  // NOLINT: the moved-from state is End
        CodeOp assigned{op::Jump{1}};
        assigned = moved;
        assigned = std::move(moved);
        EXPECT_EQ(debug_form(assigned), changed);
        // One kind's accessor, no other's.
        int kinds = 0;
        c.visit([&](const auto& o) {
            ++kinds;
            EXPECT_EQ(c.get_if<std::decay_t<decltype(o)>>(), &o) << form;
        });
        EXPECT_EQ(kinds, 1);
        EXPECT_EQ(c.get_if<op::Wait>(), nullptr) << form;
        for (int k = 0; k < 40; ++k) grown.push_back(c);
    }
    for (size_t k = 0; k < grown.size(); ++k)
        EXPECT_EQ(debug_form(grown[k]), debug_form(cases[k / 40])) << k;
}

TEST(CodeModel, MultiLineCodeIndentsNestedRecords) {
    Code c;
    c.ops.push_back(CodeOp{op::Jump{1}});
    c.ops.push_back(CodeOp{op::End{}});
    c.slots = Rc<SlotMap>::make();
    c.slots->number(sema::DeclId(7));
    EXPECT_EQ(debug_form(c, true),
              "Code {\n"
              "    ops: [\n"
              "        Jump(\n"
              "            1,\n"
              "        ),\n"
              "        End,\n"
              "    ],\n"
              "    loop_states: 0,\n"
              "    file: None,\n"
              "    process: false,\n"
              "    slots: {\n"
              "        DeclId(\n"
              "            7,\n"
              "        ): 0,\n"
              "    },\n"
              "    ieee: false,\n"
              "    subprogram: None,\n"
              "}");
}

}  // namespace
}  // namespace vexa::sim
