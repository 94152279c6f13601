// Instance elaboration through blocks with generic and port clauses (a block header is an
// instance of itself): generic values, ports collapsed onto signals or parts of them, ports
// holding constants, port subtype and length checks, and the records of collapsed ports.

#include "sim/elab/ports.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kernel/kernel.h"
#include "sim/elab/elaborate.h"
#include "sim/elab/elaborator.h"
#include "sim/interp/interp.h"
#include "sim/signal_ref.h"
#include "vhdl-sema/design.h"

namespace vexa::sim {
namespace {

// Analyses the text as a single VHDL-2008 file of library work and elaborates its unit t, so each
// source given here must declare an entity of that name. Problems of analysis fail the test on the
// spot, while problems of elaboration come back in the result for the caller to compare.
ElabResult elab(const std::string& text, const GenericOverrides& g = {},
                syntax::RuleOverrides rules = {}) {
    sema::Design design = sema::new_design(sema::VhdlVersion::Vhdl2008);
    // The overrides go into the design before the source is added, so they are in place for
    // analysis as well as for elaboration.
    design.overrides = std::move(rules);
    // EXPECT rather than ASSERT, because a fatal gtest assertion needs a function that returns
    // void.
    EXPECT_TRUE(
        sema::add_source_file(design, "work", "t.vhd", text, false, sema::VhdlVersion::Vhdl2008));
    // Any diagnostic counts as a failure, whatever its severity: the test sources must analyse
    // without a message.
    for (const auto& d : design.diagnostics) ADD_FAILURE() << sema::format_diagnostic(design, d);
    return elaborate(design, "t", g);
}

// A successful elaboration gives an empty list, so a test can compare against {} to say that no
// error is wanted.
std::vector<std::string> errors_of(const ElabResult& r) {
    return r ? std::vector<std::string>{} : r.error();
}

// The messages of the reports of a run to its end (warnings of elaboration first).
std::vector<std::string> run_messages(SimulationCore& core) {
    // Nothing bounds the run here. It ends because the processes in the sources finish with a
    // plain wait, and a new source must do the same.
    EXPECT_TRUE(kernel::run_until(*core.kernel, UINT64_MAX, UINT64_MAX).has_value());
    std::vector<std::string> out;
    for (const kernel::ReportEntry& e : core.kernel->state.reports) out.push_back(e.message);
    return out;
}

// Compares with the full path of the signal, such as "/t/b/c", so it tells whether a port got a
// signal row of its own.
bool has_row(const SimulationCore& core, std::string_view name) {
    return std::any_of(core.signal_rows.begin(), core.signal_rows.end(),
                       [&](const SignalRow& r) {
                           return kernel::signal_name(core.kernel->state, r.signal) == name;
                       });
}

// The three generics cover the three sources of a value: w falls back to a literal, d to an
// expression over w, and e has no default and depends on the map or an override.
const char* kGenerics = R"(
entity t is end entity;
architecture a of t is
begin
  b: block
    generic (w : integer := 1; d : integer := w * 2; e : integer);
    generic map (e => 5);
  begin
    process begin
      report integer'image(w) & " " & integer'image(d) & " " & integer'image(e);
      wait;
    end process;
  end block;
end architecture;
)";

TEST(InstancePorts, GenericsTakeOverrideActualOrDefault) {
    struct Case {
        GenericOverrides overrides;
        const char* report;
    };
    // With w = 3 the default of d gives 3 * 2 = 6 while e keeps 5 from the map. In the last case e
    // = -1 replaces the mapped 5, and d = 0 replaces the 2 that its default would give.
    const std::vector<Case> cases = {
        {{}, "1 2 5"},
        // A default reads the generics before it; an override wins over the map and over the
        // default, its path and name matched ignoring case.
        {{{"T.B.W", "3"}}, "3 6 5"},
        {{{"t.b.E", "-1"}, {"t.b.d", "0"}}, "1 0 -1"},
    };
    for (const Case& c : cases) {
        ElabResult r = elab(kGenerics, c.overrides);
        // A failed result holds no core, so the test must stop here before *r is read.
        ASSERT_TRUE(r) << ::testing::PrintToString(r.error());
        EXPECT_EQ(run_messages(*r), std::vector<std::string>{c.report});
    }
}

TEST(InstancePorts, GenericProblemsAreLinesOfTheInstance) {
    const std::string text = R"(
entity t is end entity;
architecture a of t is
begin
  b: block
    generic (m : natural := 2; k : integer := 1);
    generic map (m => -1);
  begin
  end block;
end architecture;
)";
    // Two independent faults in one instance: -1 lies outside natural, and "x" is no integer. The
    // override key uses dots, while the error lines name the same instance as /t/b.
    const std::vector<std::string> errors = errors_of(elab(text, {{"t.b.k", "x"}}));
    // Both must be reported, so a bad generic may not end the checking of the ones after it. The
    // lines follow the order of declaration, m before k.
    ASSERT_EQ(errors.size(), 2u) << ::testing::PrintToString(errors);
    EXPECT_TRUE(errors[0].starts_with("/t/b: generic m: ")) << errors[0];
    // The override that does not parse counts as used: no "no instance" error follows.
    EXPECT_TRUE(errors[1].starts_with("/t/b: generic k: ")) << errors[1];
}

// Instance i adds the constant i to x(i), which the stimulus sets to 10 * (i + 1). WIDTH => 8 has
// to replace the default of 4 for the ports to match the 8-bit elements of vec.
const char* kAdders = R"(
library ieee;
use ieee.numeric_std.all;
entity adder is
  generic (WIDTH : positive := 4);
  port (a, b : in unsigned(WIDTH - 1 downto 0); s : out unsigned(WIDTH - 1 downto 0));
end entity;
architecture rtl of adder is begin s <= a + b; end architecture;
library ieee;
use ieee.std_logic_1164.all, ieee.numeric_std.all;
entity t is generic (N : natural := 2); end entity;
architecture sim of t is
  type vec is array (natural range <>) of unsigned(7 downto 0);
  signal x, y : vec(0 to N - 1) := (others => (others => '0'));
begin
  g: for i in 0 to N - 1 generate
    u: entity work.adder generic map (WIDTH => 8)
      port map (a => x(i), b => to_unsigned(i, 8), s => y(i));
  end generate;
  stim: process
  begin
    for i in 0 to N - 1 loop x(i) <= to_unsigned(10 * (i + 1), 8); end loop;
    wait for 1 ns;
    for i in 0 to N - 1 loop
      report "y(" & integer'image(i) & ") = " & integer'image(to_integer(y(i)));
    end loop;
    wait;
  end process;
end architecture;
)";

TEST(InstancePorts, EntityInstancesInAGenerate) {
    // A key without a path names a generic of the top entity itself. N = 3 replaces the default 2,
    // so the generate makes three instances.
    ElabResult r = elab(kAdders, {{"N", "3"}});
    ASSERT_TRUE(r) << ::testing::PrintToString(r.error());
    // Ports on parts of x and y share their bytes; b holds its constant.
    EXPECT_FALSE(has_row(*r, "/t/g(1)/u/a"));
    // The actual to_unsigned(i, 8) is an expression and not a signal, so b has nothing to share
    // and needs its own row.
    EXPECT_TRUE(has_row(*r, "/t/g(1)/u/b"));
    std::vector<std::string> views;
    // A binding records a port that sits on part of a signal. The expected list runs by generate
    // index and then by port declaration, and b is absent from it.
    for (const kernel::PortBinding& b : r->kernel->state.port_bindings)
        views.push_back(r->kernel->state.names.text(b.path));
    EXPECT_EQ(views, (std::vector<std::string>{"/t/g(0)/u/a", "/t/g(0)/u/s", "/t/g(1)/u/a",
                                               "/t/g(1)/u/s", "/t/g(2)/u/a", "/t/g(2)/u/s"}));
    // For i = 1 the sum is 20 + 1 = 21, which shows that values pass in through a and b and out
    // through s.
    EXPECT_EQ(run_messages(*r),
              (std::vector<std::string>{"y(0) = 10", "y(1) = 21", "y(2) = 32"}));
}

// Each port on an element of one signal reads its own element (the read cache of a signal is
// per view).
TEST(InstancePorts, PortsOnElementsOfOneSignalReadTheirOwn) {
    // The right sums are 10 + 0, 20 + 1 and 30 + 2. If the three ports shared one cached element
    // of x, say the first, the report would read 10 11 12 instead.
    ElabResult r = elab(R"(
entity t is end entity;
architecture a of t is
  type vec is array (natural range <>) of integer;
  signal x, y : vec(0 to 2) := (others => 0);
begin
  g: for i in 0 to 2 generate
    b: block
      port (a : in integer; s : out integer);
      port map (a => x(i), s => y(i));
    begin
      s <= a + i;
    end block;
  end generate;
  process begin
    x <= (10, 20, 30);
    wait for 1 ns;
    report integer'image(y(0)) & " " & integer'image(y(1)) & " " & integer'image(y(2));
    wait;
  end process;
end architecture;
)");
    ASSERT_TRUE(r) << ::testing::PrintToString(r.error());
    EXPECT_EQ(run_messages(*r), std::vector<std::string>{"10 21 32"});
}

// One block with each kind of actual: a whole signal, an alias of one, a slice, an expression and
// an open port with a default. The first report runs during initialisation, before the assignment
// of '0' to s can take effect, so i and ia still read '1' whichever process runs first.
const char* kCollapsed = R"(
entity t is end entity;
architecture a of t is
  signal s : bit := '1';
  signal v : bit_vector(3 downto 0) := "0011";
  signal n : integer := 4;
  alias sa : bit is s;
begin
  b: block
    port (i : in bit; ia : in bit; iv : in bit_vector(0 to 3); sl : in bit_vector(1 downto 0);
          c : in integer; d : in integer := 7; o : out integer);
    port map (i => s, ia => sa, iv => v, sl => v(1 downto 0), c => 2 + 3, o => n);
  begin
    o <= c + d after 1 ns;
    process begin
      report bit'image(i) & bit'image(ia) & bit'image(iv(0)) & bit'image(iv(3)) &
             bit'image(sl(0)) & integer'image(c) & integer'image(d);
      wait for 2 ns;
      report integer'image(n);
      wait;
    end process;
    process begin
      s <= '0';
      wait;
    end process;
  end block;
end architecture;
)";

TEST(InstancePorts, PortsCollapseOntoTheirActuals) {
    ElabResult r = elab(kCollapsed);
    ASSERT_TRUE(r) << ::testing::PrintToString(r.error());
    SimulationCore& core = *r;
    // Collapsed ports have no signal of their own; a constant actual and an open port do.
    for (const char* name : {"/t/b/i", "/t/b/ia", "/t/b/iv", "/t/b/sl", "/t/b/o"})
        EXPECT_FALSE(has_row(core, name)) << name;
    // c holds 2 + 3 = 5 and d its default 7. Their sum 12 reaches n through o after 1 ns, in time
    // for the report at 2 ns.
    for (const char* name : {"/t/b/c", "/t/b/d"}) EXPECT_TRUE(has_row(core, name)) << name;
    // iv reads v under its own index range: iv(0) is v(3).
    EXPECT_EQ(run_messages(core), (std::vector<std::string>{"'1''1''0''1''1'57", "12"}));

    // A port on a whole signal is recorded as an alias, even when its index range differs, as with
    // iv. A port on part of a signal, here sl, is recorded as a binding instead.
    const kernel::KernelState& st = core.kernel->state;
    std::vector<std::string> aliases;
    for (const kernel::PortAlias& a : st.port_aliases) aliases.push_back(st.names.text(a.path));
    EXPECT_EQ(aliases, (std::vector<std::string>{"/t/b/i", "/t/b/ia", "/t/b/iv", "/t/b/o"}));
    std::vector<std::string> aliased;
    // The simulation core keeps its own alias list beside the kernel's, and the two must name the
    // same ports in the same order.
    for (const PortAlias& a : core.port_aliases) aliased.push_back(st.names.text(a.path));
    EXPECT_EQ(aliased, aliases);
    ASSERT_EQ(st.port_bindings.size(), 1u);
    EXPECT_EQ(st.names.text(st.port_bindings[0].path), "/t/b/sl");
    ASSERT_EQ(st.port_bindings[0].parts.size(), 1u);
    // v(1 downto 0) are the last two of v's four word elements.
    EXPECT_EQ(st.port_bindings[0].parts[0].lo, 16u);
    // Offsets count bytes from the leftmost element, v(3), at 8 bytes each. v(1) is the third
    // element and starts at 2 * 8 = 16; the end, 4 * 8 = 32, is exclusive.
    EXPECT_EQ(st.port_bindings[0].parts[0].hi, 32u);
}

// A port-subtype diagnostic as an error line.
std::string subtype_line(const std::string& message, const std::string& hint) {
    // The hint goes inside the parentheses, between the clause and the --compat advice. Length
    // errors do not have this form: they carry no hint and no rule tag.
    return message + " (LRM 14.3.5; " + hint +
           "; or run with --compat, which accepts it and simulates it as written) [port-subtype]";
}

TEST(InstancePorts, PortChecks) {
    // Used where values flow from the actual into the port, so the port is the side whose range is
    // too small.
    const std::string port_hint =
        "give the port a subtype that holds the actual's range, or the actual one within the "
        "port's";
    // Used for the opposite flow, from the port out to the actual.
    const std::string actual_hint =
        "give the actual a subtype that holds the port's range, or the port one within the "
        "actual's";
    struct Case {
        const char* ports;
        const char* map;
        // The complete error lines in order; an empty list means that the design must elaborate.
        std::vector<std::string> errors;
    };
    // The range check follows the data flow. For in, the port must hold 0 to 15; for out, the
    // actual must hold the port's range; inout is checked both ways and can give two errors;
    // linkage is not checked. Direction does not matter, so 15 downto 0 passes, and an empty
    // actual fits any port, while the empty port 7 to 0 cannot hold 0 to 15. Arrays compare
    // element counts and not bounds, so v8 fits 7 downto 0.
    const std::vector<Case> cases = {
        {"p : in integer range 0 to 7", "p => wide",
         {subtype_line("/t/b/p: the actual's subtype (0 to 15) is not compatible with the subtype "
                       "of the in port (0 to 7): the port does not hold every value of its actual",
                       port_hint)}},
        {"p : out integer range 0 to 7", "p => wide", {}},
        {"p : out integer range 0 to 31", "p => wide",
         {subtype_line("/t/b/p: the subtype of the out port (0 to 31) is not compatible with the "
                       "actual's subtype (0 to 15): the actual does not hold every value of the "
                       "port",
                       actual_hint)}},
        {"p : inout integer range 2 to 31", "p => wide",
         {subtype_line("/t/b/p: the actual's subtype (0 to 15) is not compatible with the subtype "
                       "of the inout port (2 to 31): the port does not hold every value of its "
                       "actual",
                       port_hint),
          subtype_line("/t/b/p: the subtype of the inout port (2 to 31) is not compatible with "
                       "the actual's subtype (0 to 15): the actual does not hold every value of "
                       "the port",
                       actual_hint)}},
        {"p : linkage integer range 0 to 7", "p => wide", {}},
        {"p : in integer range 15 downto 0", "p => wide", {}},
        {"p : in integer range 0 to 7", "p => empty", {}},
        {"p : in integer range 7 to 0", "p => wide",
         {subtype_line("/t/b/p: the actual's subtype (0 to 15) is not compatible with the subtype "
                       "of the in port (7 to 0): the port does not hold every value of its actual",
                       port_hint)}},
        // An expression actual gets no range check.
        {"p : in integer range 0 to 15", "p => 3", {}},
        {"p : in bit_vector(0 to 7)", "p => v16",
         {"/t/b/p: the length of the actual (16) is not the port's (8) of BIT_VECTOR (LRM 14.3.5)"}},
        {"p : in bit_vector(7 downto 0)", "p => v8", {}},
        // Parts of signals as actuals, in every mode.
        {"p : in bit_vector(2 downto 0)", "p => v16(0 to 3)",
         {"/t/b/p: the length of the actual (4) is not the port's (3) of BIT_VECTOR (LRM 14.3.5)"}},
        {"p : out bit_vector(2 downto 0)", "p => v16(4 to 5)",
         {"/t/b/p: the length of the actual (2) is not the port's (3) of BIT_VECTOR (LRM 14.3.5)"}},
        {"p : inout bit_vector(2 downto 0)", "p => e(1)",
         {"/t/b/p: the length of the actual (4) is not the port's (3) of BIT_VECTOR (LRM 14.3.5)"}},
        {"p : buffer bit_vector(2 downto 0)", "p => r.f",
         {"/t/b/p: the length of the actual (4) is not the port's (3) of BIT_VECTOR (LRM 14.3.5)"}},
        {"p : out bit_vector(3 downto 0)", "p => r.f", {}},
        {"p : inout bit_vector(0 to 2)", "p => v16(5 to 7)", {}},
        {"p : in bit_vector(3 downto 0)", "p => e(0)", {}},
    };
    for (const Case& c : cases) {
        // The raw strings break in the middle of the VHDL: the first ends just after "port (" and
        // the last begins with the parenthesis that closes the port map. The block label b and
        // port name p give the path /t/b/p that the expected errors start with.
        const std::string text = std::string(R"(
entity t is end entity;
architecture a of t is
  signal wide : integer range 0 to 15;
  signal empty : integer range 1 to 0;
  signal v16 : bit_vector(0 to 15);
  signal v8 : bit_vector(0 to 7);
  type rec is record f : bit_vector(3 downto 0); g : bit; end record;
  signal r : rec;
  type vecs is array (0 to 1) of bit_vector(3 downto 0);
  signal e : vecs;
begin
  b: block port ()") + c.ports + "); port map (" + c.map + R"(); begin end block;
end architecture;
)";
        // The whole list is compared, so an extra error fails as well. The label shows just the
        // port clause, which some cases share; the map tells those apart.
        EXPECT_EQ(errors_of(elab(text)), c.errors) << c.ports;
    }
}

TEST(InstancePorts, PortSubtypeRuleCanBeLowered) {
    const std::string text = R"(
entity t is end entity;
architecture a of t is
  signal wide : integer range 0 to 15;
begin
  b: block port (p : in integer range 0 to 7); port map (p => wide); begin end block;
end architecture;
)";
    syntax::RuleOverrides allow;
    // A result that tests false means the override was accepted.
    ASSERT_FALSE(syntax::set_rule_override(allow, syntax::Rule::PortSubtype, syntax::RuleAction::Allow));
    // With the rule set to Allow, the same mismatch of 0 to 15 against 0 to 7 no longer stops
    // elaboration.
    EXPECT_TRUE(elab(text, {}, allow).has_value());
    syntax::RuleOverrides compat;
    // Compat mode also accepts the design but keeps the diagnostic, which then shows up among the
    // reports of the run.
    compat.compat = true;
    ElabResult r = elab(text, {}, compat);
    ASSERT_TRUE(r) << ::testing::PrintToString(r.error());
    const std::vector<std::string> messages = run_messages(*r);
    // The source contains no report statement, so the single message has to be the one from
    // elaboration.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].starts_with("/t/b/p: the actual's subtype (0 to 15)")) << messages[0];
}

// A composite reference of `n`-element parts of signal 1 (byte elements) keyed by the given
// slices of a 0-to-7 array.
TEST(InstancePorts, SignalRangesOfCompositeReferences) {
    // This test elaborates no source. It builds an Elaborator directly and fills in by hand the
    // two tables, element size and initial value, for signals 1 and 2.
    auto design = std::make_shared<sema::Design>(sema::new_design(sema::VhdlVersion::Vhdl2008));
    Elaborator el(make_interp(design), {});
    const SignalId bytes{1};
    const SignalId words{2};
    auto zeros = [](int64_t left, Dir dir, uint64_t n) {
        return array_filled(left, dir, Value::of_int(0), n);
    };
    // False stands for elements of one byte and true for words of eight. The initial value
    // supplies the element count, so the whole of signal 1 is the range 0 to 8.
    el.signal_words[bytes] = false;
    el.signal_inits[bytes] = zeros(0, Dir::To, 8);
    el.signal_words[words] = true;
    el.signal_inits[words] = zeros(0, Dir::To, 8);
    // The same default type id serves every reference, so the difference between unit 1 and unit 8
    // has to come from the signal's entry in signal_words.
    const TypeId ty{};
    // A view of elements 2 to 5 of a signal.
    auto view_of = [&](SignalId id, int64_t first) {
        auto whole = whole_signal_ref(id, ty, zeros(0, Dir::To, 8));
        // The slice always covers four elements. From element 2 of the word signal that is bytes 2
        // * 8 = 16 up to 6 * 8 = 48, and of the byte signal 2 up to 6.
        auto part = select_signal_view_part(*whole, std::vector<Place>{
                                                        Place::slice(first, Dir::To, first + 3)});
        EXPECT_TRUE(part.has_value());
        return *part;
    };
    // Each key says which elements of the 0 to count - 1 array its part supplies. A list with a
    // gap or an overlap is still built here; collect_signal_ranges is what turns it down.
    auto composite = [&](std::vector<std::pair<Place, Rc<SignalRef>>> parts, uint64_t count) {
        std::vector<SignalPart> list;
        for (auto& [key, ref] : parts) list.push_back(SignalPart{key, std::move(ref)});
        return *new_signal_ref_node(ty, 0, Dir::To, zeros(0, Dir::To, count), std::move(list));
    };
    struct Case {
        const char* what;
        Rc<SignalRef> ref;
        // The element size in bytes, or nullopt when the reference cannot be written as a list of
        // ranges.
        std::optional<uint32_t> unit;
        std::vector<SignalRange> ranges;
    };
    // Ranges come out in the order of the keys, not of the list: the part keyed 0 to 3 views bytes
    // 4 to 8 and so comes first. The gap leaves elements 4 to 7 without a part, and in the overlap
    // both slices claim elements 2 and 3. Signal 9 has no entry in either table.
    const std::vector<Case> cases = {
        {"whole", whole_signal_ref(bytes, ty, std::nullopt), 1u, {{bytes, 0, 8}}},
        {"view of words", view_of(words, 2), 8u, {{words, 16, 48}}},
        {"view of bytes", view_of(bytes, 2), 1u, {{bytes, 2, 6}}},
        {"two parts, keyed out of order",
         composite({{Place::slice(4, Dir::To, 7), view_of(bytes, 0)},
                    {Place::slice(0, Dir::To, 3), view_of(bytes, 4)}},
                   8),
         1u,
         {{bytes, 4, 8}, {bytes, 0, 4}}},
        {"a gap", composite({{Place::slice(0, Dir::To, 3), view_of(bytes, 0)}}, 8), std::nullopt,
         {}},
        {"an overlap",
         composite({{Place::slice(0, Dir::To, 3), view_of(bytes, 0)},
                    {Place::slice(2, Dir::To, 5), view_of(bytes, 4)}},
                   8),
         std::nullopt,
         {}},
        {"an unknown signal", whole_signal_ref(SignalId{9}, ty, std::nullopt), std::nullopt, {}},
    };
    for (const Case& c : cases) {
        std::vector<SignalRange> out;
        const std::optional<uint32_t> unit = collect_signal_ranges(el, *c.ref, out);
        EXPECT_EQ(unit, c.unit) << c.what;
        // When no unit is expected, the contents of out are not checked, so a caller should not
        // rely on them after nullopt.
        if (c.unit) {
            EXPECT_EQ(out, c.ranges) << c.what;
        }
    }
}

}  // namespace
}  // namespace vexa::sim
