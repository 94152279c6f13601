// Signals at elaboration: representations, initial values, per-element splitting, guard kinds,
// package signals, the top's ports, and the resolvers of user-resolved signals.

#include "sim/elab/signals.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/kernel.h"
#include "sim/elab/elaborate.h"
#include "sim/elab/elaborator.h"
#include "sim/elab/resolution.h"
#include "sim/elab/top.h"
#include "vhdl-sema/conc_records.h"
#include "sim/interp/interp.h"
#include "vhdl-sema/design.h"
#include "vhdl-sema/db.h"
#include "vhdl-syntax/diag.h"

namespace vexa::sim {
namespace {

using kernel::SignalRepr;

ElabResult elab(const std::string& text, std::string_view top, const GenericOverrides& g = {}) {
    sema::Design design = sema::new_design(sema::VhdlVersion::Vhdl2008);
    EXPECT_TRUE(
        sema::add_source_file(design, "work", "t.vhd", text, false, sema::VhdlVersion::Vhdl2008));
    for (const auto& d : design.diagnostics) ADD_FAILURE() << sema::format_diagnostic(design, d);
    return elaborate(design, top, g);
}

std::string errors_text(const ElabResult& r) {
    return r ? std::string() : ::testing::PrintToString(r.error());
}

const SignalRow* row_named(const SimulationCore& core, std::string_view name) {
    for (const SignalRow& row : core.signal_rows)
        if (kernel::signal_name(core.kernel->state, row.signal) == name) return &row;
    return nullptr;
}

std::vector<uint8_t> value_of(const SimulationCore& core, kernel::SignalId id) {
    auto bytes = kernel::signal_value(core.kernel->state, id).bytes();
    return {bytes.begin(), bytes.end()};
}

SignalResolver* resolver_of(const SimulationCore& core, kernel::SignalId id) {
    const kernel::KernelState& st = core.kernel->state;
    return dynamic_cast<SignalResolver*>(kernel::signal_resolver(st, st.signals[kernel::idx(id)]));
}

const char* kResolution = R"(
package rt is
  type int_vec is array (natural range <>) of integer;
  function sum (v : int_vec) return integer;
  subtype sum_int is sum integer;
  subtype elem_resolved is (sum) int_vec;
  type rec_u is record r : sum_int; b : bit; end record;
  type rec_u_vec is array (natural range <>) of rec_u;
end package;
package body rt is
  function sum (v : int_vec) return integer is
    variable s : integer := 0;
  begin
    for i in v'range loop s := s + v(i); end loop;
    return s;
  end function;
end package body;
)";

TEST(ElabSignals, RepresentationsAndInitialValues) {
    const std::string text = std::string(kResolution) + R"(
library ieee; use ieee.std_logic_1164.all;
use work.rt.all;
entity t is end entity;
architecture a of t is
  type rec_l is record a, b : std_logic; end record;
  type rec_il is record i : integer; l : std_logic; end record;
  signal s_sl : std_logic;
  signal s_sul : std_ulogic := '1';
  signal s_slv : std_logic_vector(7 downto 0) := x"A5";
  signal s_sulv : std_ulogic_vector(0 to 3);
  signal s_int : integer := -3;
  signal s_real : real;
  signal s_time : time := 5 ns;
  signal s_bool : boolean := true;
  signal s_bv : bit_vector(0 to 3) := "1010";
  signal s_str : string(1 to 3) := "abc";
  signal s_rl : rec_l;
  signal s_ril : rec_il;
begin
end architecture;
)";
    ElabResult r = elab(text, "t");
    ASSERT_TRUE(r) << errors_text(r);
    struct Case {
        const char* name;
        SignalRepr repr;
        std::vector<uint8_t> init;  // empty: not checked
    };
    const std::vector<Case> cases = {
        {"/t/s_sl", SignalRepr::logic(1, true), {0}},
        {"/t/s_sul", SignalRepr::logic(1, false), {3}},
        {"/t/s_slv", SignalRepr::logic(8, true), {3, 2, 3, 2, 2, 3, 2, 3}},
        {"/t/s_sulv", SignalRepr::logic(4, false), {0, 0, 0, 0}},
        {"/t/s_int", SignalRepr::integer(), {0xfd, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}},
        {"/t/s_real", SignalRepr::integer(), {}},
        {"/t/s_time", SignalRepr::integer(), {0x40, 0x4b, 0x4c, 0, 0, 0, 0, 0}},  // 5e6 fs
        {"/t/s_bool", SignalRepr::integer(), {1, 0, 0, 0, 0, 0, 0, 0}},
        {"/t/s_bv", SignalRepr::bytes(32), {}},
        {"/t/s_str", SignalRepr::bytes(24), {}},
        {"/t/s_rl", SignalRepr::logic(2, true), {0, 0}},
        {"/t/s_ril", SignalRepr::bytes(16), {}},
    };
    for (const Case& c : cases) {
        const SignalRow* row = row_named(*r, c.name);
        ASSERT_NE(row, nullptr) << c.name;
        EXPECT_EQ(row->repr, c.repr) << c.name;
        EXPECT_EQ(row->scope, 1u) << c.name;
        if (!c.init.empty()) {
            EXPECT_EQ(value_of(*r, row->signal), c.init) << c.name;
        }
        EXPECT_EQ(resolver_of(*r, row->signal), nullptr) << c.name;  // std_logic: the kernel's
    }
    // Rows come in declaration order and the top's row lists them.
    EXPECT_EQ(kernel::signal_name(r->kernel->state, r->signal_rows.front().signal), "/t/s_sl");
    EXPECT_EQ(r->scopes[1].signals.size(), cases.size());
}

TEST(ElabSignals, RecordsWithSeparatelyResolvedElementsAreSplit) {
    const std::string text = std::string(kResolution) + R"(
use work.rt.all;
entity t is end entity;
architecture a of t is
  signal one : rec_u;
  signal many : rec_u_vec(0 to 1);
  signal g : sum_int bus;
  signal h : sum_int register;
  signal e : elem_resolved(0 to 1);
begin
end architecture;
)";
    ElabResult r = elab(text, "t");
    ASSERT_TRUE(r) << errors_text(r);
    std::vector<std::string> names;
    for (const SignalRow& row : r->signal_rows)
        names.push_back(kernel::signal_name(r->kernel->state, row.signal));
    EXPECT_EQ(names, (std::vector<std::string>{"/t/one.r", "/t/one.b", "/t/many(0).r",
                                               "/t/many(0).b", "/t/many(1).r", "/t/many(1).b",
                                               "/t/g", "/t/h", "/t/e"}));
    const kernel::KernelState& st = r->kernel->state;
    auto guard = [&](std::string_view n) {
        const kernel::KernelSignal& s = st.signals[kernel::idx(row_named(*r, n)->signal)];
        const kernel::SignalExtra* e = kernel::signal_extra(st, s);
        return e ? e->guard_kind : uint8_t{0};
    };
    EXPECT_EQ(guard("/t/g"), 1);
    EXPECT_EQ(guard("/t/h"), 2);
    EXPECT_EQ(guard("/t/e"), 0);
    struct Depth {
        const char* name;
        std::optional<uint32_t> depth;
    };
    for (const Depth& d : std::vector<Depth>{{"/t/one.r", 0},
                                             {"/t/one.b", std::nullopt},
                                             {"/t/g", 0},
                                             {"/t/e", 1}}) {
        SignalResolver* res = resolver_of(*r, row_named(*r, d.name)->signal);
        ASSERT_EQ(res != nullptr, d.depth.has_value()) << d.name;
        if (res) {
            EXPECT_EQ(res->depth, *d.depth) << d.name;
        }
    }
}

TEST(ElabSignals, PackageSignalsAndTopPorts) {
    const char* text = R"(
package p is
  signal ps : integer := 4;
  constant c : integer := 1;
end package;
library ieee; use ieee.std_logic_1164.all;
entity t is
  port (a : in std_logic := '1'; b : out integer; v : in bit_vector(3 downto 0) := "0011");
end entity;
architecture a of t is begin end architecture;
)";
    ElabResult r = elab(text, "t");
    ASSERT_TRUE(r) << errors_text(r);
    ASSERT_GE(r->scopes.size(), 3u);
    EXPECT_EQ(r->scopes[1].name, "work.p");  // before the top
    EXPECT_EQ(r->scopes[1].path(), "/work.p");
    EXPECT_EQ(r->scopes[1].kind.tag, ScopeTag::Package);
    EXPECT_EQ(r->scopes[2].path(), "/t");
    const SignalRow* ps = row_named(*r, "/work.p/ps");
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->scope, 1u);
    EXPECT_EQ(value_of(*r, ps->signal)[0], 4);
    const SignalRow* a = row_named(*r, "/t/a");
    const SignalRow* b = row_named(*r, "/t/b");
    const SignalRow* v = row_named(*r, "/t/v");
    ASSERT_TRUE(a && b && v);
    EXPECT_EQ(value_of(*r, a->signal), std::vector<uint8_t>{3});
    EXPECT_EQ(value_of(*r, b->signal),
              (std::vector<uint8_t>{0, 0, 0, 0x80, 0xff, 0xff, 0xff, 0xff}));  // integer'left
    EXPECT_EQ(value_of(*r, v->signal).size(), 32u);
    EXPECT_EQ(a->scope, 2u);
}

TEST(ElabSignals, FailedDeclarationsAreReportedAndTheWalkGoesOn) {
    const char* text = R"(
entity t is generic (n : integer := 5); end entity;
architecture a of t is
  signal bad : integer range 0 to 3 := n;
  signal short : bit_vector(0 to 3) := (1 to n - 2 => '1');
  signal fine : integer := 1;
  constant after_them : integer := 1 / (n - 5);
begin end architecture;
)";
    ElabResult r = elab(text, "t");
    ASSERT_FALSE(r);
    ASSERT_EQ(r.error().size(), 3u) << errors_text(r);
    EXPECT_TRUE(r.error()[0].starts_with("/t/bad: ")) << r.error()[0];
    EXPECT_TRUE(r.error()[1].starts_with("/t/short: ")) << r.error()[1];
    EXPECT_TRUE(r.error()[2].starts_with("/t/after_them: ")) << r.error()[2];
}

TEST(ElabSignals, SubtypeOfAnotherSignal) {
    const char* text = R"(
entity t is end entity;
architecture a of t is
  signal x : bit_vector(5 downto 2) := "1100";
  signal y : x'subtype;
begin end architecture;
)";
    ElabResult r = elab(text, "t");
    ASSERT_TRUE(r) << errors_text(r);
    const SignalRow* y = row_named(*r, "/t/y");
    ASSERT_NE(y, nullptr);
    EXPECT_EQ(y->repr, SignalRepr::bytes(32));
    ASSERT_TRUE(y->initial.is_array());
    EXPECT_EQ(y->initial.array().left, 5);
    EXPECT_EQ(value_of(*r, y->signal), std::vector<uint8_t>(32, 0));  // its own default
}

kernel::ValueBuf word(int64_t v) {
    return kernel::ValueBuf::from_int(v);
}

kernel::ValueBuf words(std::initializer_list<int64_t> values) {
    std::vector<uint8_t> out;
    for (int64_t v : values) {
        const kernel::ValueBuf w = word(v);
        out.insert(out.end(), w.bytes().begin(), w.bytes().end());
    }
    return kernel::ValueBuf(out);
}

TEST(ElabSignals, ResolversRunTheFunctionOnTheDrivers) {
    const std::string text = std::string(kResolution) + R"(
use work.rt.all;
entity t is end entity;
architecture a of t is
  function loud (v : int_vec) return integer is
  begin
    report "resolving " & integer'image(v'length) & " from " & integer'image(v'left);
    return v'length;
  end function;
  function endless (v : int_vec) return integer is
  begin
    if v'length > 5 then return 0; end if;
  end function;
  subtype loud_int is loud integer;
  subtype bad_int is endless integer;
  signal s : sum_int;
  signal e : elem_resolved(0 to 1);
  signal l : loud_int;
  signal b : bad_int;
begin end architecture;
)";
    ElabResult r = elab(text, "t");
    ASSERT_TRUE(r) << errors_text(r);
    SignalResolver* s = resolver_of(*r, row_named(*r, "/t/s")->signal);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->param_left, 0);
    EXPECT_EQ(s->param_dir, Dir::To);
    std::vector<kernel::ValueBuf> drivers{word(2), word(3)};
    auto v = s->resolve(drivers);
    ASSERT_TRUE(v) << v.error();
    EXPECT_EQ(v->as_int(), 5);
    auto none = s->resolve({});  // every driver disconnected: a null array
    ASSERT_TRUE(none) << none.error();
    EXPECT_EQ(none->as_int(), 0);

    // Element by element: the function runs once per position.
    SignalResolver* e = resolver_of(*r, row_named(*r, "/t/e")->signal);
    ASSERT_NE(e, nullptr);
    std::vector<kernel::ValueBuf> rows{words({1, 2}), words({10, 20})};
    auto ev = e->resolve(rows);
    ASSERT_TRUE(ev) << ev.error();
    ASSERT_EQ(ev->size(), 16u);
    EXPECT_EQ(kernel::ValueBuf(ev->bytes().subspan(0, 8)).as_int(), 11);
    EXPECT_EQ(kernel::ValueBuf(ev->bytes().subspan(8, 8)).as_int(), 22);

    // Reports of the function wait for the kernel's report hook, once per call.
    SignalResolver* l = resolver_of(*r, row_named(*r, "/t/l")->signal);
    ASSERT_NE(l, nullptr);
    r->interp->pending_reports.clear();
    auto lv = l->resolve(drivers);
    ASSERT_TRUE(lv) << lv.error();
    EXPECT_EQ(lv->as_int(), 2);
    ASSERT_EQ(r->interp->pending_reports.size(), 1u);
    EXPECT_EQ(r->interp->pending_reports[0].message, "resolving 2 from 0");

    // A function that ends without a return fails the resolution with the interpreter's text.
    SignalResolver* bad = resolver_of(*r, row_named(*r, "/t/b")->signal);
    ASSERT_NE(bad, nullptr);
    auto bv = bad->resolve(drivers);
    ASSERT_FALSE(bv);
    EXPECT_NE(bv.error().find("return"), std::string::npos) << bv.error();
}

// A resolution function runs in the scope of the instance that declared the signal: it reads
// that instance's generic values and objects, not the declarations' defaults.
TEST(ElabSignals, ResolutionFunctionsSeeTheDeclaringInstance) {
    const std::string text = std::string(kResolution) + R"(
use work.rt.all;
entity t is generic (k : integer := 1); end entity;
architecture a of t is
  constant twice_k : integer := 2 * k;
  function plus_k (v : int_vec) return integer is
    variable s : integer := 0;
  begin
    for i in v'range loop s := s + v(i); end loop;
    return s + twice_k;
  end function;
  subtype rk is plus_k integer;
  signal s : rk;
begin
  g: for i in 1 to 2 generate
    function times_i (v : int_vec) return integer is
    begin
      return v(v'left) * i;
    end function;
    subtype ri is times_i integer;
    signal x : ri;
  begin end generate;
end architecture;
)";
    ElabResult r = elab(text, "t", {{"k", "100"}});
    ASSERT_TRUE(r) << errors_text(r);
    std::vector<kernel::ValueBuf> drivers{word(2), word(3)};
    auto v = resolver_of(*r, row_named(*r, "/t/s")->signal)->resolve(drivers);
    ASSERT_TRUE(v) << v.error();
    EXPECT_EQ(v->as_int(), 205);  // 2 + 3 + 2 * 100, k from -g
    for (int64_t i : {1, 2}) {
        const SignalRow* x = row_named(*r, fmt::format("/t/g({})/x", i));
        ASSERT_NE(x, nullptr) << i;
        auto xv = resolver_of(*r, x->signal)->resolve(drivers);
        ASSERT_TRUE(xv) << xv.error();
        EXPECT_EQ(xv->as_int(), 2 * i) << "iteration " << i;
    }
}

// The instance elaboration's two entry points, driven directly: a port's signal under the
// instance's path, and the port-subtype rule through the rule settings.
struct ElabDirect : ::testing::Test {
    std::shared_ptr<sema::Design> design = std::make_shared<sema::Design>(
        sema::new_design(sema::VhdlVersion::Vhdl2008));
    void SetUp() override {
        ASSERT_TRUE(sema::add_source_file(
            *design, "work", "e.vhd",
            "library ieee; use ieee.std_logic_1164.all;\n"
            "entity e is port (q : out std_logic_vector(3 downto 0)); end entity;",
            false, sema::VhdlVersion::Vhdl2008));
    }
    sema::DeclId port() const {
        const sema::Db& db = design->db;
        auto lib = sema::find_library(db, *db.symbols.lookup("work"));
        const sema::DeclId e = db.libraries[*lib].units.at(*db.symbols.lookup("e"));
        return db.decls[e].as<sema::EntityData>().ports[0];
    }
};

TEST_F(ElabDirect, PortSignalIsNamedAndBoundInTheInstanceScope) {
    Elaborator el(make_interp(design), {});
    Rc<DeclScope> scope = new_instance_scope(new_instance_scope({}, ""), "/top/u1");
    Value value = array_from_values({Value::of_int(3), Value::of_int(2), Value::of_int(4),
                                     Value::of_int(8)},
                                    3, Dir::Downto);
    std::optional<Rc<SignalRef>> ref = declare_port_signal(el, port(), scope, value);
    ASSERT_TRUE(ref) << ::testing::PrintToString(el.errors);
    EXPECT_EQ((*ref)->left, 3);
    EXPECT_EQ((*ref)->dir, Dir::Downto);
    ASSERT_EQ(el.signal_rows.size(), 1u);
    EXPECT_EQ(kernel::design_signal_name(el.design, el.signal_rows[0].signal), "/top/u1/q");
    EXPECT_EQ(el.signal_rows[0].repr, SignalRepr::logic(4, true));
    std::optional<Value> bound = decl_scope_lookup(*scope, port());
    ASSERT_TRUE(bound && bound->is_signal());
    EXPECT_EQ(bound->signal().id, (*ref)->id);
    EXPECT_EQ(*el.signal_reprs.get((*ref)->id), SignalRepr::logic(4, true));
    // A value the representation cannot hold is refused with the port's path.
    EXPECT_FALSE(declare_port_signal(el, port(), scope, Value::of_real(1.5)));
    ASSERT_EQ(el.errors.size(), 1u);
    EXPECT_TRUE(el.errors[0].starts_with("/top/u1/q: cannot store ")) << el.errors[0];
    EXPECT_EQ(el.signal_rows.size(), 1u);
}

TEST_F(ElabDirect, PortSubtypeFollowsTheRuleSettings) {
    const std::string message = "/t/u1: the actual's subtype (integer) is not compatible";
    const std::string hint = "give the port a subtype that holds the actual's range";
    struct Case {
        const char* what;
        syntax::RuleOverrides overrides;
        size_t errors, warnings;
    };
    syntax::RuleOverrides compat;
    compat.compat = true;
    syntax::RuleOverrides allow;
    syntax::set_rule_override(allow, syntax::Rule::PortSubtype, syntax::RuleAction::Allow);
    syntax::RuleOverrides warn;
    syntax::set_rule_override(warn, syntax::Rule::PortSubtype, syntax::RuleAction::Warn);
    const std::vector<Case> cases = {
        {"default", {}, 1, 0},
        {"--compat", compat, 0, 1},
        {"--allow", allow, 0, 0},
        {"--warn", warn, 0, 1},
    };
    for (const Case& c : cases) {
        Elaborator el(make_interp(design), c.overrides);
        warn_port_subtype(el, message, hint);
        EXPECT_EQ(el.errors.size(), c.errors) << c.what;
        EXPECT_EQ(el.warnings.size(), c.warnings) << c.what;
        if (c.errors) {
            EXPECT_EQ(el.errors[0],
                      message + " (LRM 14.3.5; " + hint +
                          "; or run with --compat, which accepts it and simulates it as written) "
                          "[port-subtype]");
        }
        if (c.warnings && c.overrides.compat) {
            EXPECT_EQ(el.warnings[0],
                      message +
                          " (LRM 14.3.5; accepted in compatibility mode (--compat) and simulated "
                          "as written; to make it legal: " +
                          hint + ") [port-subtype]");
        }
    }
}

// Static signal names as a sensitivity list gives them, resolved in the process's scope.
TEST(ElabStaticNames, SensitivityListParts) {
    auto design = std::make_shared<sema::Design>(sema::new_design(sema::VhdlVersion::Vhdl2008));
    ASSERT_TRUE(sema::add_source_file(*design, "work", "t.vhd", R"(
library ieee; use ieee.std_logic_1164.all;
entity t is end entity;
architecture a of t is
  type pair is record x : integer; y : bit; end record;
  signal a : bit;
  signal r : pair;
  alias ra is r;
begin
  p1: process (a, ra) begin end process;
  p2: process (a'stable(-1 ns)) begin end process;
end architecture;
)",
                                      false, sema::VhdlVersion::Vhdl2008));
    for (const auto& d : design->diagnostics) ADD_FAILURE() << sema::format_diagnostic(*design, d);
    auto top = find_top_unit(design->db, "t");
    ASSERT_TRUE(top);
    Elaborator el(make_interp(design), {});
    elaborate_top(el, top->entity, top->architecture, {}, nullptr);
    ASSERT_TRUE(el.errors.empty()) << ::testing::PrintToString(el.errors);
    ASSERT_EQ(el.pending_processes.size(), 2u);
    auto parts_of = [&](size_t i) {
        const PendingProcess& p = el.pending_processes[i];
        return resolve_static_signal_name(el, p.process->sensitivity, p.scope);
    };
    auto p1 = parts_of(0);
    ASSERT_TRUE(p1);
    ASSERT_EQ(p1->size(), 2u);
    EXPECT_TRUE(kernel::same_part((*p1)[0], kernel::SignalPart::whole(el.signal_rows[0].signal)));
    EXPECT_TRUE(kernel::same_part((*p1)[1], kernel::SignalPart::whole(el.signal_rows[1].signal)));
    // A negative time makes the whole list fail, without a message.
    EXPECT_FALSE(parts_of(1));
    EXPECT_TRUE(el.errors.empty());
}

// Signals whose elements some 'LAST_VALUE or 'LAST_EVENT name reaches keep a history per element.
TEST(ElabSignals, ElementHistoryWhereElementsAreAskedForTheirLastValue) {
    const char* text = R"(
entity t is end entity;
architecture a of t is
  signal v, w, x : bit_vector(0 to 3);
  signal b : bit;
begin
  process begin
    report bit'image(v(1)'last_value) & bit'image(b'last_value) & bit'image(w'last_value(0)) &
      time'image(x'last_event);
    wait;
  end process;
end architecture;
)";
    ElabResult r = elab(text, "t");
    ASSERT_TRUE(r) << errors_text(r);
    const kernel::KernelState& st = r->kernel->state;
    auto history = [&](std::string_view n) {
        return kernel::signal_history(st, st.signals[kernel::idx(row_named(*r, n)->signal)]) !=
               nullptr;
    };
    EXPECT_TRUE(history("/t/v"));
    EXPECT_TRUE(history("/t/w"));   // a whole composite's last value is its elements'
    EXPECT_FALSE(history("/t/x"));  // the last event of the whole is the latest of any element
    EXPECT_FALSE(history("/t/b"));  // one element
}

// Selected parts narrow to byte ranges; a selection outside its signal is reported with the
// name's position and the list gives no parts.
TEST(ElabStaticNames, PartsNarrowAndBadSelectionsAreReported) {
    auto design = std::make_shared<sema::Design>(sema::new_design(sema::VhdlVersion::Vhdl2008));
    ASSERT_TRUE(sema::add_source_file(*design, "work", "t.vhd", R"(
library ieee; use ieee.std_logic_1164.all;
entity t is generic (n : integer := 9); end entity;
architecture a of t is
  signal a : std_logic;
  signal b, c : std_logic_vector(7 downto 0);
  signal i : integer_vector(1 to 3);
begin
  p1: process (a, b(3), c(7 downto 4), i(2)) begin end process;
  p2: process (b(n)) begin end process;
end architecture;
)",
                                      false, sema::VhdlVersion::Vhdl2008));
    for (const auto& d : design->diagnostics) ADD_FAILURE() << sema::format_diagnostic(*design, d);
    auto top = find_top_unit(design->db, "t");
    ASSERT_TRUE(top);
    Elaborator el(make_interp(design), {});
    elaborate_top(el, top->entity, top->architecture, {}, nullptr);
    ASSERT_TRUE(el.errors.empty()) << ::testing::PrintToString(el.errors);
    ASSERT_EQ(el.pending_processes.size(), 2u);
    auto parts_of = [&](size_t i) {
        const PendingProcess& p = el.pending_processes[i];
        el.current_file = p.scope_file;
        return resolve_static_signal_name(el, p.process->sensitivity, p.scope);
    };
    const kernel::SignalId a = el.signal_rows[0].signal, b = el.signal_rows[1].signal,
                           c = el.signal_rows[2].signal, i = el.signal_rows[3].signal;
    auto p1 = parts_of(0);
    ASSERT_TRUE(p1);
    const std::vector<kernel::SignalPart> expected = {
        kernel::SignalPart::whole(a), kernel::SignalPart::range(b, 4, 5),
        kernel::SignalPart::range(c, 0, 4), kernel::SignalPart::range(i, 8, 16)};
    EXPECT_TRUE(kernel::same_parts(*p1, expected)) << ::testing::PrintToString(p1->size());
    EXPECT_FALSE(parts_of(1));
    ASSERT_EQ(el.errors.size(), 1u);
    EXPECT_EQ(el.errors[0], "/t: t.vhd:10:16: index 9 is out of the range 7 downto 0 of STD_LOGIC_VECTOR");
}

}  // namespace
}  // namespace vexa::sim
