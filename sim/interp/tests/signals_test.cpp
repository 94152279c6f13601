// Signals in the interpreter: reads, waveforms and drives through the process's drivers, force
// and release, waits on signals, signal parameters, and the checks of waveforms.

#include <gtest/gtest.h>

#include "sim/interp/signals.h"
#include "sim/interp/tests/alloc_counter.h"
#include "sim/interp/tests/signal_fixture.h"

namespace vexa::sim {
namespace {

using testing::kNs;
using Lines = std::vector<std::string>;

class SignalRun : public testing::SignalFixture {};

TEST(SignalDelays, FormatDelay) {
    const std::pair<int64_t, std::string_view> cases[] = {
        {0, "0 fs"},          {1, "1 fs"},         {1'500'000, "1500 ps"},
        {2'000'000, "2 ns"},  {5'000'000, "5 ns"}, {-1'000'000, "-1 ns"},
        {3'000'000'000'000, "3 ms"}, {7'000'000'000, "7 us"},
        {INT64_MIN, "-9223372036854775808 fs"},
    };
    for (const auto& [fs, text] : cases) EXPECT_EQ(format_delay(fs), text) << fs;
}

TEST_F(SignalRun, ZeroDelayChainTakesOneDeltaPerStage) {
    build_arch("  signal a, b, c : integer := 0;\n",
               R"(  p: process begin
    a <= 1;
    wait;
  end process;
  q: process (a) begin
    b <= a + 1;
  end process;
  r: process (b) begin
    c <= b + 1;
  end process;
  s: process (c) begin
    report "c=" & integer'image(c) & " b=" & integer'image(b) & " a=" & integer'image(a);
  end process;
)",
               {{"p", {"a"}}, {"q", {"b"}}, {"r", {"c"}}, {"s", {}}});
    EXPECT_EQ(run(), (Lines{
                         "0 (delta 0) t.vhd:18:12: note: c=0 b=0 a=0",
                         "0 (delta 1) t.vhd:18:12: note: c=1 b=1 a=1",
                         "0 (delta 2) t.vhd:18:12: note: c=2 b=2 a=1",
                         "0 (delta 3) t.vhd:18:12: note: c=3 b=2 a=1",
                     }));
}

TEST_F(SignalRun, VectorsSlicesAndElements) {
    build_arch("  signal v : std_logic_vector(7 downto 0) := (others => '0');\n"
               "  signal u : std_logic_vector(0 to 3) := \"0000\";\n",
               R"(  p: process begin
    v <= x"A5";
    wait for 1 ns;
    v(3 downto 0) <= "1111";
    v(7) <= '0';
    wait for 1 ns;
    u <= v(7 downto 4);
    wait for 1 ns;
    u(1 to 2) <= "XZ";
    wait;
  end process;
  q: process (v, u) begin
    report to_string(v) & " " & to_string(u);
  end process;
)",
               {{"p", {"v", "u"}}, {"q", {}}});
    EXPECT_EQ(run(), (Lines{
                         "0 (delta 0) t.vhd:20:12: note: 00000000 0000",
                         "0 (delta 1) t.vhd:20:12: note: 10100101 0000",
                         "1 ns (delta 1) t.vhd:20:12: note: 00101111 0000",
                         "2 ns (delta 1) t.vhd:20:12: note: 00101111 0010",
                         "3 ns (delta 1) t.vhd:20:12: note: 00101111 0XZ0",
                     }));
}

TEST_F(SignalRun, WaveformsWithSeveralElementsAndInertialRejection) {
    build_arch("  signal a, t, x, y : integer := 0;\n",
               R"(  p: process begin
    a <= 1 after 1 ns, 2 after 2 ns, 3 after 4 ns;
    t <= transport 5 after 1 ns;
    x <= 1 after 1 ns, 2 after 2 ns, 3 after 3 ns;
    wait for 500 ps;
    t <= transport 6 after 1 ns;
    a <= reject 1 ns inertial 9 after 2 ns;
    x <= reject 2 ns inertial 2 after 2600 ps;
    y <= 5 after 3 ns;
    wait for 1 ns;
    y <= 7 after 1 ns;
    wait;
  end process;
  q: process (a, t, x, y) begin
    report integer'image(a) & " " & integer'image(t) & " " & integer'image(x) & " " &
           integer'image(y);
  end process;
)",
               {{"p", {"a", "t", "x", "y"}}, {"q", {}}});
    EXPECT_EQ(run(), (Lines{"0 (delta 0) t.vhd:21:12: note: 0 0 0 0",
                            "1 ns (delta 0) t.vhd:21:12: note: 1 5 1 0",
                            "1.5 ns (delta 0) t.vhd:21:12: note: 1 6 1 0",
                            "2.5 ns (delta 0) t.vhd:21:12: note: 9 6 1 7",
                            "3.1 ns (delta 0) t.vhd:21:12: note: 9 6 2 7"}));
}

TEST_F(SignalRun, WaveformChecks) {
    struct Case {
        std::string_view statement;
        std::string_view message;
    };
    const Case cases[] = {
        {"a <= 1 after 5 ns, 2 after 5 ns;",
         "the delays of a waveform's elements must ascend: 5 ns after 5 ns"},
        {"a <= 1 after -1 ns;", "negative delay -1 ns in a signal assignment"},
        {"a <= reject 6 ns inertial 1 after 5 ns;",
         "the pulse rejection limit 6 ns is greater than the delay 5 ns of the first waveform "
         "element"},
        {"a <= reject -1 ns inertial 1 after 5 ns;",
         "the pulse rejection limit -1 ns is negative, not within the delay 5 ns of the first "
         "waveform element"},
        {"b <= 1;",
         "this process has no driver for signal :top:b (assignments through procedures are not "
         "supported yet)"},
    };
    for (const Case& c : cases) {
        build_arch("  signal a, b : integer := 0;\n",
                   fmt::format("  p: process begin\n    {}\n    wait;\n  end process;\n",
                               c.statement),
                   {{"p", {"a"}}});
        Lines got = run();
        ASSERT_EQ(got.size(), 1u) << c.statement;
        EXPECT_EQ(got[0], fmt::format("0 (delta 0): failure: [t.vhd:8:5] {} (in process p)",
                                      c.message))
            << c.statement;
    }
}

TEST_F(SignalRun, AcceptedRejectLimitAndUnaffected) {
    build_arch("  signal a : integer := 0;\n",
               R"(  p: process begin
    a <= reject 5 ns inertial 1 after 5 ns;
    a <= unaffected;
    wait;
  end process;
  q: process (a) begin
    report integer'image(a);
  end process;
)",
               {{"p", {"a"}}, {"q", {}}});
    EXPECT_EQ(run(), (Lines{"0 (delta 0) t.vhd:13:12: note: 0",
                            "5 ns (delta 0) t.vhd:13:12: note: 1"}));
}

TEST_F(SignalRun, ResolvedStdLogicDrivenByTwoProcesses) {
    build_arch("  signal s : std_logic := 'Z';\n",
               R"(  p: process begin
    s <= '1';
    wait for 1 ns;
    s <= 'Z';
    wait;
  end process;
  q: process begin
    s <= '0';
    wait for 2 ns;
    s <= 'Z';
    wait;
  end process;
  r: process (s) begin
    report std_logic'image(s);
  end process;
)",
               {{"p", {"s"}}, {"q", {"s"}}, {"r", {}}});
    EXPECT_EQ(run(), (Lines{"0 (delta 0) t.vhd:20:12: note: 'Z'",
                            "0 (delta 1) t.vhd:20:12: note: 'X'",
                            "1 ns (delta 1) t.vhd:20:12: note: '0'",
                            "2 ns (delta 1) t.vhd:20:12: note: 'Z'"}));
}

TEST_F(SignalRun, WaitOnUntilAndForWithTimeouts) {
    build_arch("  signal a, b : integer := 0;\n",
               R"(  p: process begin
    a <= 1 after 2 ns, 2 after 4 ns, 3 after 6 ns;
    b <= 7 after 10 ns;
    wait;
  end process;
  q: process begin
    wait on a;
    report "on a: " & integer'image(a);
    wait until a = 3 for 1 ns;
    report "until timed out: " & integer'image(a);
    wait until a = 3;
    report "until: " & integer'image(a);
    wait on b for 1 ns;
    report "on b timed out";
    wait on a, b until b = 7 for 100 ns;
    report "on a, b until: " & integer'image(b);
    wait;
  end process;
)",
               {{"p", {"a", "b"}}, {"q", {}}});
    EXPECT_EQ(run(), (Lines{"2 ns (delta 0) t.vhd:14:12: note: on a: 1",
                            "3 ns (delta 0) t.vhd:16:12: note: until timed out: 1",
                            "6 ns (delta 0) t.vhd:18:12: note: until: 3",
                            "7 ns (delta 0) t.vhd:20:12: note: on b timed out",
                            "10 ns (delta 0) t.vhd:22:12: note: on a, b until: 7"}));
}

TEST_F(SignalRun, RisingEdgeThroughASignalParameter) {
    build_arch("  signal clk : std_logic := '0';\n  signal n : integer := 0;\n",
               R"(  c: process begin
    for i in 1 to 3 loop
      clk <= '1' after 5 ns, '0' after 10 ns;
      wait for 10 ns;
    end loop;
    wait;
  end process;
  r: process (clk) begin
    if rising_edge(clk) then n <= n + 1; end if;
    if falling_edge(clk) then report "fall " & integer'image(n); end if;
  end process;
)",
               {{"c", {"clk"}}, {"r", {"n"}}});
    EXPECT_EQ(run(), (Lines{"10 ns (delta 0) t.vhd:17:38: note: fall 1",
                            "20 ns (delta 0) t.vhd:17:38: note: fall 2",
                            "30 ns (delta 0) t.vhd:17:38: note: fall 3"}));
}

TEST_F(SignalRun, ProcedureDrivesAnElementOfItsSignalParameter) {
    build_arch(R"(  signal v : std_logic_vector(3 downto 0) := "0000";
  procedure set_bit(signal s : out std_logic; constant x : std_logic) is
  begin
    s <= x;
  end procedure;
)",
               R"(  p: process begin
    set_bit(v(2), '1');
    wait for 1 ns;
    report to_string(v);
    wait;
  end process;
)",
               {{"p", {"v"}}});
    EXPECT_EQ(run(), (Lines{"1 ns (delta 0) t.vhd:14:12: note: 0100"}));
}

TEST_F(SignalRun, ForceAndReleaseOfOneElement) {
    build_arch("  signal v : std_logic_vector(3 downto 0) := \"0000\";\n",
               R"(  p: process begin
    v <= "1111";
    wait for 1 ns;
    v(1) <= force '0';
    wait for 1 ns;
    v <= "1010";
    wait for 1 ns;
    v(1) <= release;
    wait;
  end process;
  q: process (v) begin
    report to_string(v);
  end process;
)",
               {{"p", {"v"}}, {"q", {}}});
    EXPECT_EQ(run(), (Lines{"0 (delta 0) t.vhd:18:12: note: 0000",
                            "0 (delta 1) t.vhd:18:12: note: 1111",
                            "1 ns (delta 1) t.vhd:18:12: note: 1101",
                            "2 ns (delta 1) t.vhd:18:12: note: 1000",
                            "3 ns (delta 1) t.vhd:18:12: note: 1010"}));
}

TEST_F(SignalRun, SteadyReadsAndDrivesAllocateNothing) {
    build_arch("  signal clk : std_logic := '0';\n"
               "  signal v : std_logic_vector(7 downto 0) := (others => '0');\n"
               "  signal n : integer := 0;\n",
               R"(  c: process begin
    clk <= not clk;
    n <= n + 1;
    v <= v;
    wait for 1 ns;
  end process;
)",
               {{"c", {"clk", "n", "v"}}});
    run(10 * kNs);  // warm caches and pools
    testing::AllocCounter counter;
    run(20 * kNs);
    EXPECT_EQ(counter.count(), 0u);
}

TEST_F(SignalRun, EventsAndLastValuesOfElementsAndWholeVectors) {
    build_arch("  signal v : bit_vector(3 downto 0) := \"0000\";\n",
               R"(  p: process begin
    v(0) <= '1';
    wait for 10 ns;
    v <= "0110";
    wait for 10 ns;
    v <= "1111";
    wait;
  end process;
  q: process (v) begin
    report boolean'image(v'event) & " " & boolean'image(v(3)'event) & " " &
           boolean'image(v(0)'event) & " " & to_string(v'last_value) & " " &
           integer'image(v'length) & " " & integer'image(v(2 downto 1)'length);
  end process;
  r: process begin
    wait for 25 ns;
    report "at 25 ns: " & to_string(v'last_value);
    wait;
  end process;
)",
               {{"p", {"v"}}, {"q", {}}, {"r", {}}});
    EXPECT_EQ(run(), (Lines{"0 (delta 0) t.vhd:16:12: note: false false false 0000 4 2",
                            "0 (delta 1) t.vhd:16:12: note: true false true 0000 4 2",
                            "10 ns (delta 1) t.vhd:16:12: note: true false true 0001 4 2",
                            "20 ns (delta 1) t.vhd:16:12: note: true true true 0110 4 2",
                            "25 ns (delta 0) t.vhd:22:12: note: at 25 ns: 0110"}));
}

TEST_F(SignalRun, AVectorReadTwiceWithoutAChangeDecodesOnce) {
    build_arch("  signal v : std_logic_vector(7 downto 0) := x\"0F\";\n",
               "  p: process begin v <= x\"F0\" after 1 ns; wait; end process;\n", {{"p", {"v"}}});
    run(0);
    ExecCtx ctx{kernel_->state, *interp_, states_[0]->info};
    const SignalRef& whole = scope_->values.find(signals_.at("v").decl)->signal();
    EvalResult a = read_signal(ctx, whole);
    EvalResult b = read_signal(ctx, whole);
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(a->same_payload(*b));
    // Another reader of the same signal with other bounds gets its own value.
    SignalRef ascending = whole;
    ascending.left = 0;
    ascending.dir = Dir::To;
    EvalResult c = read_signal(ctx, ascending);
    ASSERT_TRUE(c.has_value());
    EXPECT_EQ(c->array().left, 0);
    EXPECT_EQ(c->array().dir, Dir::To);
    EvalResult d = read_signal(ctx, whole);
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(d->array().left, 7);
    EXPECT_FALSE(d->same_payload(*a));
    EXPECT_TRUE(value_eq(*d, *a));
    run();
    EvalResult e = read_signal(ctx, whole);
    ASSERT_TRUE(e.has_value());
    EXPECT_FALSE(value_eq(*e, *a));
}

// The elaboration-time view of the process `p`: no signal has a value yet.
class SignalElab : public testing::SignalFixture {
protected:
    ExecCtx elab_ctx() { return ExecCtx{kernel_->state, *interp_, no_layouts_}; }
    // The targets of the signal assignments of process `p`, in order.
    std::vector<sema::ExprId> targets() {
        std::vector<sema::ExprId> out;
        for (const sema::SeqStmt& st : process("top", "p")->body->statements)
            if (const auto* a = st.get_if<sema::SignalAssignStmt>()) out.push_back(a->target);
        return out;
    }
    ProcessInfo no_layouts_;
};

TEST_F(SignalElab, StaticTargetsStopAtTheFirstIndexThatIsNotStatic) {
    build_arch("  signal v : bit_vector(7 downto 0);\n  constant c : integer := 5;\n",
               R"(  p: process
    variable i : integer := 2;
  begin
    v(i) <= '1';
    v(3) <= '1';
    v(c) <= '1';
    v(c downto 2) <= "0000";
    v(i downto 2) <= "0";
    wait;
  end process;
)",
               {{"p", {"v"}}});
    ExecCtx ctx = elab_ctx();
    Frame frame = scratch_frame(*interp_, scope_);
    const SignalId v = signals_.at("v").id;
    const std::vector<std::vector<Place>> want = {
        {}, {Place::index(3)}, {Place::index(5)}, {Place::slice(5, Dir::Downto, 2)}, {}};
    const std::vector<sema::ExprId> ts = targets();
    ASSERT_EQ(ts.size(), want.size());
    for (size_t k = 0; k < ts.size(); ++k) {
        auto t = elab_signal_target(ctx, ts[k], frame);
        ASSERT_TRUE(t.has_value()) << t.error();
        EXPECT_EQ(t->ref->id, v);
        EXPECT_FALSE(t->ref->view) << k;
        EXPECT_EQ(std::vector<Place>(t->places.begin(), t->places.end()), want[k]) << k;
    }
}

TEST_F(SignalElab, ReadsDuringElaborationGiveTheShapeOfWholeSignalsOnly) {
    build_arch("  signal v : bit_vector(3 downto 0) := \"1010\";\n",
               "  p: process begin v(1) <= '0'; wait; end process;\n", {{"p", {"v"}}});
    ExecCtx ctx = elab_ctx();
    const SignalRef& whole = scope_->values.find(signals_.at("v").decl)->signal();
    EvalResult w = read_signal(ctx, whole);
    ASSERT_TRUE(w.has_value()) << w.error();
    EXPECT_TRUE(value_eq(*w, *whole.shape));
    auto part = select_signal_view_part(whole, std::vector<Place>{Place::index(1)});
    ASSERT_TRUE(part.has_value());
    EvalResult p = read_signal(ctx, **part);
    ASSERT_FALSE(p.has_value());
    EXPECT_EQ(p.error(), "a signal has no value during elaboration");
}

TEST_F(SignalRun, AggregateOfSignalsAsAnActualIsOrderedByItsChoices) {
    build_arch("  signal a : bit := '1';\n  signal b : bit := '0';\n",
               R"(  p: process
    variable x : bit_vector(0 to 1);
  begin
    x := (1 => a, 0 => b);
    wait;
  end process;
)",
               {{"p", {}}});
    const Code& code = *states_[0]->body;
    const op::VarAssign* assign = nullptr;
    for (const CodeOp& op : code.ops)
        if (const auto* va = op.get_if<op::VarAssign>()) assign = va;
    ASSERT_NE(assign, nullptr);
    run(0);
    ExecCtx ctx{kernel_->state, *interp_, states_[0]->info};
    Frame frame = scratch_frame(*interp_, scope_);
    EvalResult r = eval_signal_expr(ctx, assign->value, frame);
    ASSERT_TRUE(r.has_value()) << r.error();
    ASSERT_TRUE(r->is_signal());
    const SignalRef& ref = r->signal();
    ASSERT_TRUE(ref.parts);
    ASSERT_EQ(ref.parts->parts.size(), 2u);
    EXPECT_EQ(ref.parts->parts[0].key, Place::index(0));
    EXPECT_EQ(ref.parts->parts[0].ref->id, signals_.at("b").id);
    EXPECT_EQ(ref.parts->parts[1].ref->id, signals_.at("a").id);
    EXPECT_EQ(debug_text(*ref.shape), debug_text(array_from_values(
                                          {Value::of_int(0), Value::of_int(1)}, 0, Dir::To)));
    EvalResult v = read_signal(ctx, ref);
    ASSERT_TRUE(v.has_value()) << v.error();
    EXPECT_TRUE(value_eq(*v, array_from_values({Value::of_int(0), Value::of_int(1)}, 0, Dir::To)));
}

}  // namespace
}  // namespace vexa::sim
