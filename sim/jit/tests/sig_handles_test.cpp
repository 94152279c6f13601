// Signals through handles: the sensitivity sets a wait collects, the drives' failures, and the
// functions leaving before any effect when the entry cannot reach the kernel.

#include "sim/jit/sig_handles.h"

#include <gtest/gtest.h>

#include "jit/rt_context.h"
#include "kernel/kernel.h"
#include "sim/interp/tests/interp_fixture.h"
#include "sim/jit/runtime.h"
#include "sim/signal_ref.h"

namespace vexa::sim {
namespace {

class SignalHandles : public testing::InterpFixture {
protected:
    void SetUp() override {
        build_top("  p: process begin wait; end process;\n", {"p"});
        kernel::KernelDesign kd = kernel::new_kernel_design();
        a_ = kernel::add_signal(kd, "a", kernel::SignalRepr::integer(), kernel::ValueBuf::from_int(5));
        b_ = kernel::add_signal(kd, "b", kernel::SignalRepr::integer(), kernel::ValueBuf::from_int(6));
        v_ = kernel::add_signal(kd, "v", kernel::SignalRepr::logic(8), kernel::ValueBuf::zeros(8));
        c_ = kernel::add_signal(kd, "c", kernel::SignalRepr::logic(1), kernel::ValueBuf::zeros(1));
        auto k = kernel::build_kernel(std::move(kd));
        ASSERT_TRUE(k.has_value());
        signals_ = std::make_unique<kernel::Kernel>(std::move(*k));
        ctx_ = std::make_unique<ExecCtx>(ExecCtx{signals_->state, *interp_, states_[0]->info});
        st_.exec = ctx_.get();
        st_.frame = &states_[0]->frames.front();
        rc_.state = &st_;
    }
    void TearDown() override {
        pending_sensitivity().clear();
        // The pending waveform is emptied by each drive; one left over ends the test's run.
        vexa_rt_sig_h_drive_wave(&rc_, 0, 0, 0, 0, 0, 0);
        rc_.bail_out = 0;
    }
    // A vector of 8 logic elements, 7 downto 0.
    static Value shape() {
        uint8_t* data = nullptr;
        return new_byte_array(8, 7, Dir::Downto, data);
    }

    kernel::SignalId a_{}, b_{}, v_{}, c_{};
    std::unique_ptr<kernel::Kernel> signals_;
    std::unique_ptr<ExecCtx> ctx_;
    RtState st_;
    jit::RtContext rc_;
};

// Each row adds its references in order and makes the set: the set the kernel interns for the
// parts the interpreter's wait would list, the same number for the same parts.
TEST_F(SignalHandles, WaitsCollectTheSetsTheInterpreterMakes) {
    const Rc<SignalRef> a = whole_signal_ref(a_, {}, std::nullopt);
    const Rc<SignalRef> b = whole_signal_ref(b_, {}, std::nullopt);
    const Rc<SignalRef> v = whole_signal_ref(v_, {}, shape());
    std::optional<Rc<SignalRef>> both =
        new_signal_ref_node({}, 0, Dir::To, std::nullopt, {SignalPart{Place::index(0), a}, SignalPart{Place::index(1), b}});
    ASSERT_TRUE(both.has_value());
    const uint64_t bit5 = pin_signal_path(PinnedPath{{Place::index(5)}, nullptr, {}, 0});
    const uint64_t low = pin_signal_path(PinnedPath{{Place::slice(3, Dir::Downto, 0)}, nullptr, {}, 0});
    struct Added {
        Rc<SignalRef> ref;
        uint64_t path;
    };
    struct Row {
        const char* what;
        std::vector<Added> added;
        std::vector<kernel::SignalPart> parts;
    };
    const Row rows[] = {
        {"one whole signal", {{a, 0}}, {kernel::SignalPart::whole(a_)}},
        {"two signals", {{a, 0}, {b, 0}}, {kernel::SignalPart::whole(a_), kernel::SignalPart::whole(b_)}},
        {"a composite: each leaf whole", {{*both, bit5}}, {kernel::SignalPart::whole(a_), kernel::SignalPart::whole(b_)}},
        // v(5) is byte 2 of a 7 downto 0 vector, v(3 downto 0) bytes 4 to 7.
        {"an element", {{v, bit5}}, {kernel::SignalPart::range(v_, 2, 3)}},
        {"a slice and the whole", {{v, low}, {a, 0}}, {kernel::SignalPart::range(v_, 4, 8), kernel::SignalPart::whole(a_)}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        for (int round = 0; round < 2; ++round) {
            for (const Added& x : r.added) {
                EXPECT_EQ(vexa_rt_sens_add(&rc_, pin_signal_handle(x.ref), x.path, 0, 0, 0, 0), 0u);
                EXPECT_EQ(rc_.bail_out, 0);
            }
            const uint64_t set = vexa_rt_sens_make(&rc_, 0, 0, 0, 0, 0, 0);
            EXPECT_EQ(rc_.bail_out, 0);
            EXPECT_EQ(set, kernel::intern_sensitivity(signals_->state, r.parts));
            EXPECT_TRUE(pending_sensitivity().empty());
        }
    }
    // Nothing added: no set, and nothing left over from a wait that left while collecting.
    EXPECT_EQ(vexa_rt_sens_make(&rc_, 0, 0, 0, 0, 0, 0), static_cast<uint64_t>(int64_t{-1}));
    EXPECT_EQ(vexa_rt_sens_add(&rc_, pin_signal_handle(a), 0, 0, 0, 0, 0), 0u);
    EXPECT_EQ(vexa_rt_sens_add(&rc_, 0, 0, 0, 0, 0, 0), 0u);
    EXPECT_EQ(rc_.bail_out, 1);
    EXPECT_EQ(vexa_rt_sens_make(&rc_, 0, 0, 0, 0, 0, 0), static_cast<uint64_t>(int64_t{-1}));
    EXPECT_FALSE(st_.effect);
}

// A field of a record signal has a handle of its own, made from the record's, that names that
// field's signal; the same field gives the same handle, a field the record lacks fails the
// process before any effect, and a handle no pin made leaves.
TEST_F(SignalHandles, FieldsOfRecordSignalsHaveTheirOwnHandles) {
    const Rc<SignalRef> a = whole_signal_ref(a_, {}, std::nullopt);
    const Rc<SignalRef> b = whole_signal_ref(b_, {}, std::nullopt);
    const Rc<SignalRef> c = whole_signal_ref(c_, {}, std::nullopt);
    std::optional<Rc<SignalRef>> inner = new_signal_ref_node(
        {}, 0, Dir::To, std::nullopt, {SignalPart{Place::field_of(0), b}, SignalPart{Place::field_of(1), c}});
    ASSERT_TRUE(inner.has_value());
    std::optional<Rc<SignalRef>> outer = new_signal_ref_node(
        {}, 0, Dir::To, std::nullopt, {SignalPart{Place::field_of(0), a}, SignalPart{Place::field_of(1), *inner}});
    ASSERT_TRUE(outer.has_value());
    const uint64_t h = pin_signal_handle(*outer);
    auto path = [](std::vector<Place> places) { return pin_signal_path(PinnedPath{std::move(places), nullptr, {}, 0}); };
    struct Row {
        const char* what;
        std::vector<Place> places;
        kernel::SignalId reached;
        bool composite;
    };
    const Row rows[] = {
        {"the first field", {Place::field_of(0)}, a_, false},
        {"a field of a field", {Place::field_of(1), Place::field_of(0)}, b_, false},
        {"a field of a field, the second", {Place::field_of(1), Place::field_of(1)}, c_, false},
        {"the record field whole", {Place::field_of(1)}, b_, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const uint64_t p = path(r.places);
        const uint64_t sub = vexa_rt_sig_h_sub(&rc_, h, p, 0, 0, 0, 0);
        ASSERT_EQ(rc_.bail_out, 0);
        ASSERT_NE(sub, 0u);
        EXPECT_EQ(vexa_rt_sig_h_sub(&rc_, h, p, 0, 0, 0, 0), sub);
        std::optional<Value> v = pinned_signal(sub);
        ASSERT_TRUE(v.has_value());
        EXPECT_EQ(v->signal().id, r.reached);
        EXPECT_EQ(static_cast<bool>(v->signal().parts), r.composite);
    }
    EXPECT_NE(vexa_rt_sig_h_sub(&rc_, h, path({Place::field_of(0)}), 0, 0, 0, 0),
              vexa_rt_sig_h_sub(&rc_, h, path({Place::field_of(1), Place::field_of(1)}), 0, 0, 0, 0));
    EXPECT_EQ(vexa_rt_sig_h_sub(&rc_, h, path({Place::field_of(7)}), 0, 0, 0, 0), 0u);
    EXPECT_TRUE(st_.failed);
    EXPECT_EQ(rc_.bail_out, 1);
    st_.failed = false;
    rc_.bail_out = 0;
    EXPECT_EQ(vexa_rt_sig_h_sub(&rc_, reinterpret_cast<uint64_t>(a.get()) + 8, path({Place::field_of(0)}), 0, 0, 0, 0),
              0u);
    EXPECT_EQ(rc_.bail_out, 1);
    EXPECT_FALSE(st_.failed);
    EXPECT_FALSE(st_.effect);
    rc_.bail_out = 0;
}

// An element of a vector signal at an index known only at run time has a handle of its own, the
// same for the same index; an index outside the vector leaves without failing (the interpreter
// then makes the operation and reports it), before any effect.
TEST_F(SignalHandles, ElementsOfVectorSignalsHaveTheirOwnHandles) {
    const Rc<SignalRef> v = whole_signal_ref(v_, {}, shape());
    const uint64_t h = pin_signal_handle(v);
    struct Row {
        int64_t index;
        bool inside;
    };
    const Row rows[] = {{7, true}, {5, true}, {0, true}, {8, false}, {-1, false}};
    std::vector<uint64_t> made;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.index);
        rc_.bail_out = 0;
        const uint64_t sub = vexa_rt_sig_h_elem(&rc_, h, static_cast<uint64_t>(r.index), 0, 0, 0, 0);
        EXPECT_EQ(rc_.bail_out, r.inside ? 0 : 1);
        EXPECT_FALSE(st_.failed);
        EXPECT_FALSE(st_.effect);
        if (!r.inside) {
            EXPECT_EQ(sub, 0u);
            continue;
        }
        ASSERT_NE(sub, 0u);
        EXPECT_EQ(vexa_rt_sig_h_elem(&rc_, h, static_cast<uint64_t>(r.index), 0, 0, 0, 0), sub);
        std::optional<Value> e = pinned_signal(sub);
        ASSERT_TRUE(e.has_value());
        EXPECT_EQ(e->signal().id, v_);
        EXPECT_TRUE(e->signal().view);
        for (const uint64_t other : made) EXPECT_NE(other, sub);
        made.push_back(sub);
    }
    rc_.bail_out = 0;
}

// A byte-array drive of another length than its part leaves before any effect, without failing;
// one of the part's length is made (here the process has no driver, which the drive reports).
TEST_F(SignalHandles, ByteArrayDrivesCheckTheirLengthFirst) {
    const Rc<SignalRef> v = whole_signal_ref(v_, {}, shape());
    const uint64_t h = pin_signal_handle(v);
    const uint8_t bytes[8] = {2, 3, 2, 3, 2, 3, 2, 3};
    const auto at = reinterpret_cast<uint64_t>(bytes);
    const uint64_t whole = pin_signal_path(PinnedPath{{}, nullptr, {}, 0}) | 1;
    const uint64_t low = pin_signal_path(PinnedPath{{Place::slice(3, Dir::Downto, 0)}, nullptr, {}, 0}) | 1;
    struct Row {
        const char* what;
        uint64_t path;
        uint64_t len;
        bool effect;
    };
    const Row rows[] = {
        {"the whole vector, too short", whole, 4, false},
        {"the whole vector, too long", whole, 9, false},
        {"a slice, too long", low, 8, false},
        {"the whole vector", whole, 8, true},
        {"a slice", low, 4, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        st_.effect = st_.failed = false;
        st_.error.clear();
        rc_.bail_out = 0;
        EXPECT_EQ(vexa_rt_sig_h_drive8(&rc_, h, r.path, at, 0, r.len, 0), 0u);
        EXPECT_EQ(rc_.bail_out, 1);
        EXPECT_EQ(st_.effect, r.effect);
        EXPECT_EQ(st_.failed, r.effect);
    }
    st_.effect = st_.failed = false;
    rc_.bail_out = 0;
}

TEST_F(SignalHandles, PinsAreSharedAndStable) {
    const Rc<SignalRef> a = whole_signal_ref(a_, {}, std::nullopt);
    EXPECT_EQ(pin_signal_handle(a), pin_signal_handle(a));
    EXPECT_EQ(pin_signal_handle(a), reinterpret_cast<uint64_t>(a.get()));
    const PinnedPath p{{Place::index(2)}, nullptr, {}, 1};
    const uint64_t at = pin_signal_path(p);
    EXPECT_EQ(at % 8, 0u);
    for (int k = 0; k < 100; ++k) pin_signal_path(PinnedPath{{Place::index(100 + k)}, nullptr, {}, 0});
    EXPECT_EQ(pin_signal_path(p), at);
    EXPECT_NE(pin_signal_path(PinnedPath{{Place::index(2)}, nullptr, {}, 0}), at);
}

// An edge of a whole std_ulogic signal gives its kernel trigger in a wait's flags; any other
// signal, or none, gives no trigger and does not leave.
TEST_F(SignalHandles, EdgeTriggersOfWholeLogicSignalsOnly) {
    auto leaf = [&](kernel::SignalId s, uint8_t kind) {
        kernel::TriggerLeaf l;
        l.signal = kernel::idx(s);
        l.kind = kind;
        return 8 | uint64_t{kernel::intern_leaf_trigger(signals_->state, l)} << 32;
    };
    const Rc<SignalRef> c = whole_signal_ref(c_, {}, std::nullopt);
    const Rc<SignalRef> a = whole_signal_ref(a_, {}, std::nullopt);
    const Rc<SignalRef> v = whole_signal_ref(v_, {}, shape());
    struct Row {
        const char* what;
        uint64_t h;
        uint64_t kind;
        uint64_t flags;
    };
    const Row rows[] = {
        {"rising edge of a std_ulogic", pin_signal_handle(c), 1, leaf(c_, 1)},
        {"falling edge of a std_ulogic", pin_signal_handle(c), 0, leaf(c_, 0)},
        {"an integer signal", pin_signal_handle(a), 1, 0},
        {"a vector", pin_signal_handle(v), 1, 0},
        {"no handle", 0, 1, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(vexa_rt_sig_h_trigger(&rc_, r.h, r.kind, 0, 0, 0, 0), r.flags);
        EXPECT_EQ(rc_.bail_out, 0);
    }
    EXPECT_NE(leaf(c_, 1), leaf(c_, 0));
    EXPECT_FALSE(st_.effect);
}

// A waveform collected element by element drives once, with the interpreter's checks, and is
// emptied however the drive ends: the next drive starts from nothing.
TEST_F(SignalHandles, WaveformsDriveOnceAndStartEmpty) {
    const Rc<SignalRef> a = whole_signal_ref(a_, {}, std::nullopt);
    const uint64_t h = pin_signal_handle(a);
    auto d = [](int64_t x) { return static_cast<uint64_t>(x); };
    struct Row {
        const char* what;
        std::vector<std::pair<int64_t, int64_t>> elements;  // value, delay
        uint64_t handle;
        int bail;
        bool effect;
        const char* error;
    };
    const Row rows[] = {
        // (The fixture's process has no driver: the drive itself reports that.)
        {"three elements", {{1, 0}, {2, 1'000'000}, {3, 2'000'000}}, h, 1, true,
         "this process has no driver for signal a (assignments through procedures are not supported yet)"},
        {"a negative first delay", {{1, -1'000'000}, {2, 1'000'000}}, h, 1, true,
         "negative delay -1 ns in a signal assignment"},
        {"delays that do not ascend", {{1, 0}, {2, 2'000'000}, {3, 2'000'000}}, h, 1, true,
         "the delays of a waveform's elements must ascend: 2 ns after 2 ns"},
        {"then two elements again", {{1, 0}, {2, -5}}, h, 1, true, "negative delay -5 fs in a signal assignment"},
        {"no handle", {{1, 0}, {2, 5}}, 0, 1, false, ""},
        {"nothing collected", {}, h, 1, false, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        st_.effect = st_.failed = false;
        st_.error.clear();
        rc_.bail_out = 0;
        for (const auto& [value, delay] : r.elements) EXPECT_EQ(vexa_rt_wave_add(&rc_, d(value), d(delay), 0, 0, 0, 0), 0u);
        EXPECT_EQ(vexa_rt_sig_h_drive_wave(&rc_, r.handle, 0, 0, 0, 0, 0), 0u);
        EXPECT_EQ(rc_.bail_out, r.bail);
        EXPECT_EQ(st_.effect, r.effect);
        EXPECT_EQ(st_.error, r.error);
    }
}

// A negative delay fails the process with the interpreter's text, after the effect flag is set.
TEST_F(SignalHandles, NegativeDelaysFailTheDrive) {
    const Rc<SignalRef> a = whole_signal_ref(a_, {}, std::nullopt);
    const uint64_t path = pin_signal_path(PinnedPath{{}, nullptr, {}, 0});
    struct Row {
        int64_t delay;
        bool through_path;
        const char* error;
    };
    const Row rows[] = {
        {-1, false, "negative delay -1 fs in a signal assignment"},
        {-2000, false, "negative delay -2 ps in a signal assignment"},
        {-5'000'000, true, "negative delay -5 ns in a signal assignment"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.delay);
        st_.effect = st_.failed = false;
        st_.error.clear();
        rc_.bail_out = 0;
        const auto d = static_cast<uint64_t>(r.delay);
        const uint64_t h = pin_signal_handle(a);
        EXPECT_EQ(r.through_path ? vexa_rt_sig_h_drive_path(&rc_, h, path, 1, d, 0, 0)
                                 : vexa_rt_sig_h_drive(&rc_, h, 1, d, 0, 0, 0),
                  0u);
        EXPECT_EQ(rc_.bail_out, 1);
        EXPECT_TRUE(st_.effect);
        EXPECT_TRUE(st_.failed);
        EXPECT_EQ(st_.error, r.error);
    }
}

// Without an entry that reaches the kernel and a frame, or without a handle, every function
// leaves at once: bail-out set, no effect, no failure.
TEST(SignalHandleCalls, LeaveBeforeAnyEffect) {
    struct Row {
        const char* what;
        uint64_t (*call)(jit::RtContext*);
    };
    const Row rows[] = {
        {"a read", [](jit::RtContext* c) { return vexa_rt_sig_h_read(c, 8, 0, 0, 0, 0, 0); }},
        {"an event", [](jit::RtContext* c) { return vexa_rt_sig_h_event(c, 8, 0, 0, 0, 0, 0); }},
        {"a drive", [](jit::RtContext* c) { return vexa_rt_sig_h_drive(c, 8, 1, 0, 0, 0, 0); }},
        {"a drive of a part", [](jit::RtContext* c) { return vexa_rt_sig_h_drive_path(c, 8, 8, 1, 0, 0, 0); }},
        {"a drive of no part", [](jit::RtContext* c) { return vexa_rt_sig_h_drive_path(c, 8, 0, 1, 0, 0, 0); }},
        {"a sensitivity entry", [](jit::RtContext* c) { return vexa_rt_sens_add(c, 8, 0, 0, 0, 0, 0); }},
        {"an element", [](jit::RtContext* c) { return vexa_rt_sig_h_elem(c, 8, 0, 0, 0, 0, 0); }},
        {"a byte-array drive", [](jit::RtContext* c) { return vexa_rt_sig_h_drive8(c, 8, 8, 0, 0, 0, 0); }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        RtState st;
        jit::RtContext rc;
        rc.state = &st;
        EXPECT_EQ(r.call(&rc), 0u);
        EXPECT_EQ(rc.bail_out, 1);
        EXPECT_FALSE(st.effect);
        EXPECT_FALSE(st.failed);
    }
}

}  // namespace
}  // namespace vexa::sim
