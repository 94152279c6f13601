// Implicit signals at run time and direct reads of signal references from the kernel.

#include "sim/interp/implicit_signals.h"

#include "sim/interp/tests/eval_fixture.h"
#include "sim/lower.h"
#include "sim/signal_ref.h"
#include "sim/tests/value_fixtures.h"
#include "vhdl-sema/analyzed_expr.h"

namespace vexa::sim::testing {
namespace {

using sema::AttrKind;
using test::elements;

class ImplicitSignals : public EvalFixture {
protected:
    void SetUp() override {
        analyse(process_text("", ""));
        const uint8_t word5[8] = {5, 0, 0, 0, 0, 0, 0, 0};
        a_ = kernel::add_kernel_signal(kernel_, "a", kernel::SignalRepr::integer(), word5, false);
        const uint8_t logic[3] = {2, 3, 4};
        b_ = kernel::add_kernel_signal(kernel_, "b", kernel::SignalRepr::logic(3), logic, false);
    }
    Rc<SignalRef> a_ref() { return whole_signal_ref(a_, TypeId{}, Value::of_int(0)); }
    Rc<SignalRef> b_ref() {
        return whole_signal_ref(b_, TypeId{}, array_filled(2, Dir::Downto, Value::of_int(0), 3));
    }
    static Lx constant(Value v) { return Lx{TypeId{}, {}, lx::Const{std::move(v)}}; }
    static Lx signal_name(const Rc<SignalRef>& r) {
        return Lx{r->ty, {}, lx::Signal{Value::of_signal(r), sema::DeclId{}}};
    }
    std::string implicit_error(AttrKind kind, const Lx& prefix, int64_t param) {
        ExecCtx c = ctx();
        Frame frame = new_frame(interp_->empty_code, scope_);
        const Lx p = constant(Value::of_int(param));
        auto r = implicit_signal(c, kind, prefix, &p, TypeId{}, frame);
        return r ? std::string("no error") : r.error();
    }

    SignalId a_{};
    SignalId b_{};
};

TEST_F(ImplicitSignals, CompositeReadsAssembleTheirParts) {
    std::vector<SignalPart> parts;
    parts.push_back({Place::field_of(0), a_ref()});
    parts.push_back({Place::field_of(1), b_ref()});
    const Value shape = Value::record({Value::of_int(0), array_filled(2, Dir::Downto, Value::of_int(0), 3)});
    auto rec = new_signal_ref_node(TypeId{}, 0, Dir::To, shape, std::move(parts));
    ASSERT_TRUE(rec.has_value());
    ExecCtx c = ctx();
    EvalResult v = read_signal_direct(c, **rec);
    ASSERT_TRUE(v.has_value()) << v.error();
    ASSERT_TRUE(v->is_record());
    EXPECT_EQ(v->fields()[0].int_value(), 5);
    EXPECT_EQ(elements(v->fields()[1]), (std::vector<int64_t>{2, 3, 4}));
    EXPECT_EQ(v->fields()[1].array().left, 2);
}

TEST_F(ImplicitSignals, ViewReadsOnlyItsElements) {
    auto low = select_signal(b_ref(), std::vector<Place>{Place::slice(1, Dir::Downto, 0)});
    ASSERT_TRUE(low.has_value()) << low.error();
    ExecCtx c = ctx();
    EvalResult v = read_signal_direct(c, **low);
    ASSERT_TRUE(v.has_value()) << v.error();
    EXPECT_EQ(elements(*v), (std::vector<int64_t>{3, 4}));
    EXPECT_EQ(v->array().left, 1);
}

TEST_F(ImplicitSignals, ParameterAndKindChecks) {
    const Lx a = signal_name(a_ref());
    EXPECT_EQ(implicit_error(AttrKind::Delayed, a, -1000000), "`'delayed` of a negative time");
    // The parameter is checked before the kind.
    EXPECT_EQ(implicit_error(AttrKind::Event, a, -1), "`'event` of a negative time");
    EXPECT_EQ(implicit_error(AttrKind::Event, a, 0), "not an implicit signal");
}

TEST_F(ImplicitSignals, OneKernelSignalPerKindParameterAndPrefix) {
    ExecCtx c = ctx();
    Frame frame = new_frame(interp_->empty_code, scope_);
    const Lx a = signal_name(a_ref());
    const Lx zero = constant(Value::of_int(0));
    const Lx five = constant(Value::of_int(5000000));
    auto bare = implicit_signal(c, AttrKind::Stable, a, nullptr, TypeId{}, frame);
    auto at0 = implicit_signal(c, AttrKind::Stable, a, &zero, TypeId{}, frame);
    auto at5 = implicit_signal(c, AttrKind::Stable, a, &five, TypeId{}, frame);
    auto again = implicit_signal(c, AttrKind::Stable, a, &five, TypeId{}, frame);
    auto quiet = implicit_signal(c, AttrKind::Quiet, a, &five, TypeId{}, frame);
    for (const auto* r : {&bare, &at0, &at5, &again, &quiet}) ASSERT_TRUE(r->has_value()) << r->error();
    EXPECT_EQ((*bare)->id, (*at0)->id);
    EXPECT_EQ((*at5)->id, (*again)->id);
    EXPECT_NE((*at5)->id, (*at0)->id);
    EXPECT_NE((*quiet)->id, (*at5)->id);
    // 'STABLE starts TRUE.
    EvalResult v = read_signal_direct(c, **at5);
    ASSERT_TRUE(v.has_value()) << v.error();
    EXPECT_EQ(as_int(*v), 1);

    // 'DELAYED of a composite: one delayed signal per part, read back as the composite.
    std::vector<SignalPart> parts;
    parts.push_back({Place::field_of(0), a_ref()});
    parts.push_back({Place::field_of(1), b_ref()});
    const Value shape = Value::record({Value::of_int(0), array_filled(2, Dir::Downto, Value::of_int(0), 3)});
    const Lx rec = signal_name(*new_signal_ref_node(TypeId{}, 0, Dir::To, shape, std::move(parts)));
    auto delayed = implicit_signal(c, AttrKind::Delayed, rec, &five, TypeId{}, frame);
    ASSERT_TRUE(delayed.has_value()) << delayed.error();
    ASSERT_TRUE((*delayed)->parts);
    EXPECT_EQ((*delayed)->parts->parts.size(), 2u);
    EvalResult dv = read_signal_direct(c, **delayed);
    ASSERT_TRUE(dv.has_value()) << dv.error();
    EXPECT_EQ(dv->fields()[0].int_value(), 5);
    EXPECT_EQ(elements(dv->fields()[1]), (std::vector<int64_t>{2, 3, 4}));
}

TEST_F(ImplicitSignals, ASignalPastTheValueArenaIsARunTimeError) {
    const Lx a = signal_name(a_ref());  // an integer: 8 bytes
    const Lx b = signal_name(b_ref());  // three logic elements: 3 bytes
    const std::string full =
        "cannot be made: the values of the design's signals take more than the 4096 MiB a run "
        "can hold";
    struct Case {
        AttrKind kind;
        const Lx* prefix;
        uint64_t room;  // bytes left in the arena
        std::string error;
    };
    const std::vector<Case> cases = {
        {AttrKind::Delayed, &b, 8, "`b'delayed` " + full},
        {AttrKind::Delayed, &b, 9, "no error"},
        {AttrKind::Quiet, &b, 23, "`b'quiet` " + full},
        {AttrKind::Stable, &a, 24, "no error"},
        {AttrKind::Delayed, &a, 0, "`a'delayed` " + full},
        {AttrKind::Stable, &a, 0, "no error"},  // made before: the same signal again
    };
    for (const Case& c : cases) {
        const size_t signals = kernel_.signals.size();
        kernel_.values_limit = kernel_.values.size() + c.room;
        EXPECT_EQ(implicit_error(c.kind, *c.prefix, 1000000), c.error) << c.room;
        EXPECT_EQ(kernel_.signals.size() - signals, c.error == "no error" && c.room ? 1u : 0u)
            << c.room;
    }
}

}  // namespace
}  // namespace vexa::sim::testing
