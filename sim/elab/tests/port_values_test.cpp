// Services on ports: subtype ranges and their text, values that stand for subtypes, formal
// choices, port actuals at time zero, default parts, mode-view inputs, signal byte ranges and the
// default drivers of ports that no process drives.

#include "sim/elab/port_values.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kernel/kernel_design.h"
#include "sim/elab/default_drivers.h"
#include "sim/elab/elaborator.h"
#include "sim/elab/subtypes.h"
#include "sim/elab/top.h"
#include "sim/interp/interp.h"
#include "sim/signal_ref.h"
#include "vhdl-sema/conc_records.h"
#include "vhdl-sema/db.h"
#include "vhdl-sema/design.h"
#include "vhdl-sema/unit_queries.h"

namespace vexa::sim {
namespace {

using kernel::SignalId;

// A design analysed and its top elaborated up to the process pass.
struct Elab {
    std::shared_ptr<sema::Design> design;
    std::unique_ptr<Elaborator> el;

    explicit Elab(const std::string& text, std::string_view top = "t",
                  sema::VhdlVersion version = sema::VhdlVersion::Vhdl2008)
        : design(std::make_shared<sema::Design>(sema::new_design(version))) {
        EXPECT_TRUE(sema::add_source_file(*design, "work", "t.vhd", text, false, version));
        for (const auto& d : design->diagnostics)
            ADD_FAILURE() << sema::format_diagnostic(*design, d);
        auto unit = find_top_unit(design->db, top);
        EXPECT_TRUE(unit);
        el = std::make_unique<Elaborator>(make_interp(design), syntax::RuleOverrides{});
        if (unit) elaborate_top(*el, unit->entity, unit->architecture, {}, nullptr);
    }
    const sema::Db& db() const { return el->db(); }
    Interp& interp() const { return *el->interp; }

    // The scope of the region at `path`: the scope of a process found there.
    Rc<DeclScope> scope(std::string_view path) const {
        for (const PendingProcess& p : el->pending_processes)
            if (p.scope->path() == path) return p.scope;
        ADD_FAILURE() << "no process in " << path;
        return {};
    }
    uint32_t row(std::string_view path) const {
        for (const PendingProcess& p : el->pending_processes)
            if (p.scope->path() == path) return p.scope_row;
        return 0;
    }
    sema::DeclId unit(std::string_view name) const {
        auto lib = sema::find_library(db(), *db().symbols.lookup("work"));
        return db().libraries[*lib].units.at(*db().symbols.lookup(name));
    }
    // A port of entity `entity` by name.
    sema::DeclId port(std::string_view entity, std::string_view name) const {
        for (sema::DeclId p : db().decls[unit(entity)].as<sema::EntityData>().ports)
            if (db().text(db().decls[p].name) == name) return p;
        ADD_FAILURE() << "no port " << name;
        return {};
    }
    const SignalRow& signal(std::string_view path) const {
        for (const SignalRow& r : el->signal_rows)
            if (kernel::design_signal_name(el->design, r.signal) == path) return r;
        ADD_FAILURE() << "no signal " << path;
        return el->signal_rows.front();
    }
    sema::TypeId type_of(sema::DeclId d) const {
        return db().decls[d].as<sema::ObjectData>().type;
    }
    // The port map of the instance labelled `label` in the top's architecture.
    const std::vector<sema::MapAssociation>& port_map(std::string_view arch,
                                                      std::string_view label) const {
        const sema::ConcurrentPart* part = sema::statement_part(db(), unit_arch(arch));
        for (const sema::ConcStmt& s : part->statements)
            if (const auto* i = s.get_if<sema::ConcInstance>(); i && i->label == label)
                return i->port_map;
        ADD_FAILURE() << "no instance " << label;
        static const std::vector<sema::MapAssociation> none;
        return none;
    }
    sema::DeclId unit_arch(std::string_view arch) const { return find<sema::ArchitectureData>(arch); }
    template <class Data>
    sema::DeclId find(std::string_view name) const {
        for (uint32_t i = 0; i < db().decls.size(); ++i) {
            const sema::DeclId d(i);
            if (db().decls[d].get_if<Data>() && db().text(db().decls[d].name) == name) return d;
        }
        ADD_FAILURE() << "no declaration " << name;
        return {};
    }
};

// ---------------------------------------------------------------------------------------------
// Subtype ranges

const char* kSubtypes = R"(
package pk is type pair is record a : bit; b : integer; end record; end package;
use work.pk.all;
entity e is
  port (pv : in bit_vector := "101"; pu : in bit_vector; pc : in bit_vector(3 downto 0) := "0110";
        pz : in integer range 0 to 3 := 2 + 3; pp : in pair := ('0', 0));
end entity;
entity t is
  generic (n : natural := 7);
  port (pi : in integer range 0 to n := 3; pr : in real range -1.0 to 1.0 := 0.0;
        pd : in integer range 10 downto 2 := 5; pt : in time range 0 fs to 1 ns := 0 ns);
end entity;
architecture a of t is
  type state is (idle, busy, done);
  signal ss : state range busy to done;
  signal sb : bit_vector(1 to 2);
  signal a, b, c : bit;
begin
  process begin wait; end process;
  u: entity work.e port map (pv(3) => a, pv(0) => b, pv(1 to 2) => sb, pu(7) => c,
                             pp.b => 5, pp.a => a);
end architecture;
)";

TEST(ElabSubtypes, RangesOfScalarSubtypesInTheirScope) {
    Elab e(kSubtypes);
    const Rc<DeclScope> top = e.scope("/t");
    using R = SubtypeRange;
    struct Case {
        sema::TypeId ty;
        R expected;
        const char* text;
    };
    const std::vector<Case> cases = {
        {e.type_of(e.port("t", "pi")), R::discrete(0, Dir::To, 7), "0 to 7"},  // n from the scope
        {e.type_of(e.port("t", "pr")), R::real(-1.0, Dir::To, 1.0), "-1.0 to 1.0"},
        {e.type_of(e.port("t", "pd")), R::discrete(10, Dir::Downto, 2), "10 downto 2"},
        {e.type_of(e.port("t", "pt")), R::discrete(0, Dir::To, 1000000), "0 to 1000000"},
        {e.signal("/t/ss").ty, R::discrete(1, Dir::To, 2), "busy to done"},
        {e.type_of(e.port("e", "pc")), R{}, nullptr},  // an array: no range
    };
    for (const Case& c : cases) {
        const R r = elab_subtype_range(e.interp(), c.ty, top);
        EXPECT_EQ(r, c.expected) << (c.text ? c.text : "none");
        if (c.text) {
            EXPECT_EQ(fmt_range(e.db(), c.ty, r), c.text);
        }
    }
}

TEST(ElabSubtypes, RangeTexts) {
    Elab e(kSubtypes);
    const sema::StandardTypes& std_types = e.db().standard_types;
    using R = SubtypeRange;
    struct Case {
        sema::TypeId ty;
        R range;
        const char* text;
    };
    const std::vector<Case> cases = {
        {*std_types.integer, R::discrete(7, Dir::Downto, 0), "7 downto 0"},
        {*std_types.integer, R::discrete(-3, Dir::To, 3), "-3 to 3"},
        {*std_types.bit, R::discrete(0, Dir::To, 1), "'0' to '1'"},
        {*std_types.boolean, R::discrete(0, Dir::To, 5), "false to 5"},  // past the literals
        {*std_types.boolean, R::discrete(-1, Dir::To, 1), "-1 to true"},
        {*std_types.real, R::real(0, Dir::To, 1), "0.0 to 1.0"},
        {*std_types.real, R::real(1e20, Dir::To, 1e-5), "1e20 to 1e-5"},
        {*std_types.real, R::real(-0.5, Dir::Downto, 1e16), "-0.5 downto 1e16"},
        {*std_types.real, R::real(1.5e-5, Dir::To, 9999.25), "1.5e-5 to 9999.25"},
    };
    for (const Case& c : cases) EXPECT_EQ(fmt_range(e.db(), c.ty, c.range), c.text);
}

TEST(ElabSubtypes, ValuesThatStandForPortSubtypes) {
    Elab e(kSubtypes);
    const Rc<DeclScope> top = e.scope("/t");
    // An unconstrained port with a default stands for an empty array, not for its default.
    std::optional<Value> pv = elab_object_subtype(e.interp(), e.port("e", "pv"), top);
    ASSERT_TRUE(pv && pv->is_array());
    EXPECT_EQ(pv->array().length(), 0u);
    std::optional<Value> pu = elab_object_subtype(e.interp(), e.port("e", "pu"), top);
    ASSERT_TRUE(pu && pu->is_array());
    EXPECT_EQ(pu->array().length(), 0u);
    // A constrained one: its default fitted to the subtype.
    std::optional<Value> pc = elab_object_subtype(e.interp(), e.port("e", "pc"), top);
    ASSERT_TRUE(pc && pc->is_array());
    EXPECT_EQ(pc->array().left, 3);
    EXPECT_EQ(pc->array().dir, Dir::Downto);
    EXPECT_TRUE(value_eq(*pc, array_from_values({Value::of_int(0), Value::of_int(1),
                                                 Value::of_int(1), Value::of_int(0)},
                                                3, Dir::Downto)));
    // A scalar: the default; one that fails to evaluate gives nothing.
    std::optional<Value> pi = elab_object_subtype(e.interp(), e.port("t", "pi"), top);
    ASSERT_TRUE(pi && pi->is_int());
    EXPECT_EQ(pi->int_value(), 3);
    EXPECT_FALSE(elab_object_subtype(e.interp(), e.port("e", "pz"), top));
}

TEST(ElabSubtypes, FormalChoicesAndTheShapeTheyGiveAnUnconstrainedFormal) {
    Elab e(kSubtypes);
    const Rc<DeclScope> top = e.scope("/t");
    const std::vector<sema::MapAssociation>& map = e.port_map("a", "u");
    auto assoc = [&](std::string_view formal) -> const sema::MapAssociation& {
        for (const sema::MapAssociation& m : map)
            if (e.db().text(e.db().decls[m.formal].name) == formal) return m;
        ADD_FAILURE() << "no association of " << formal;
        return map.front();
    };
    using K = FormalChoice::Kind;
    auto choices = elab_eval_range(e.interp(), assoc("pv").elements, top);
    ASSERT_TRUE(choices);
    const std::vector<FormalChoice> expected = {
        {K::Index, Dir::To, 0, 3, 0}, {K::Index, Dir::To, 0, 0, 0}, {K::Range, Dir::To, 0, 1, 2}};
    EXPECT_EQ(*choices, expected);
    // Indices 3, 0, 1, 2: four elements, each BIT's default, ascending as the empty default.
    std::optional<Value> shape = elab_actual_subtype(e.interp(), e.port("e", "pv"), *choices, top);
    ASSERT_TRUE(shape && shape->is_array());
    EXPECT_EQ(shape->array().left, 0);
    EXPECT_EQ(shape->array().dir, Dir::To);
    EXPECT_EQ(shape->array().length(), 4u);
    EXPECT_EQ(as_int(array_get(*shape, 0)), 0);
    // One choice alone gives one element at its index.
    auto pu = elab_eval_range(e.interp(), assoc("pu").elements, top);
    ASSERT_TRUE(pu);
    ASSERT_EQ(pu->size(), 1u);
    EXPECT_EQ((*pu)[0].a, 7);
    std::optional<Value> one = elab_actual_subtype(e.interp(), e.port("e", "pu"), *pu, top);
    ASSERT_TRUE(one && one->is_array());
    EXPECT_EQ(one->array().left, 7);
    EXPECT_EQ(one->array().length(), 1u);
    // Record elements by position; they name no index.
    auto pp = elab_eval_range(e.interp(), assoc("pp").elements, top);
    ASSERT_TRUE(pp);
    EXPECT_EQ(*pp, (std::vector<FormalChoice>{{K::Element, Dir::To, 1, 0, 0},
                                              {K::Element, Dir::To, 0, 0, 0}}));
    // A constrained formal keeps its own shape.
    std::optional<Value> pc = elab_actual_subtype(e.interp(), e.port("e", "pc"), *choices, top);
    ASSERT_TRUE(pc && pc->is_array());
    EXPECT_EQ(pc->array().left, 3);
}

// ---------------------------------------------------------------------------------------------
// Port values

const char* kActuals = R"(
entity e is port (x : in bit; v : in bit_vector(1 downto 0); i : in integer; r : in bit); end entity;
entity t is end entity;
architecture a of t is
  type pair is record l : bit; n : integer; end record;
  signal s : bit := '1';
  signal w : bit_vector(3 downto 0) := "0110";
  signal rec : pair := ('1', 4);
  constant k : integer := 41;
begin
  process begin wait; end process;
  u1: entity work.e port map (x => not s, v => w(2 downto 1), i => k + 1, r => rec.l);
end architecture;
)";

TEST(ElabPortValues, ActualsAtTimeZeroReadTheInitialValuesOfWholeSignals) {
    Elab e(kActuals);
    const Rc<DeclScope> top = e.scope("/t");
    const std::vector<sema::MapAssociation>& map = e.port_map("a", "u1");
    ASSERT_EQ(map.size(), 4u);
    auto actual = [&](size_t n) { return elab_port_actual(*e.el, *map[n].actual, top); };
    std::optional<Value> x = actual(0);  // not s, s = '1'
    ASSERT_TRUE(x);
    EXPECT_EQ(as_int(*x), 0);
    std::optional<Value> v = actual(1);  // a slice reads its signal whole
    ASSERT_TRUE(v && v->is_array());
    EXPECT_TRUE(value_eq(*v, array_from_values({Value::of_int(1), Value::of_int(1)}, 2,
                                               Dir::Downto)));
    std::optional<Value> i = actual(2);  // no signal read
    ASSERT_TRUE(i);
    EXPECT_EQ(as_int(*i), 42);
    std::optional<Value> r = actual(3);
    ASSERT_TRUE(r);
    EXPECT_EQ(as_int(*r), 1);
    // The scope itself is left as it was: s is still a signal there.
    std::optional<Value> s = decl_scope_lookup(*top, e.signal("/t/s").decl);
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->is_signal());
}

TEST(ElabPortValues, ActualReadingAPartOfASignalReadsThatPartsInitialValue) {
    Elab e(kActuals);
    const Rc<DeclScope> top = e.scope("/t");
    const std::vector<sema::MapAssociation>& map = e.port_map("a", "u1");
    // Seen through a view of w ("0110"), s stands for one element of it: `not s` reads it.
    const SignalRow& w = e.signal("/t/w");
    for (const auto& [index, want] : {std::pair{2, 0}, std::pair{0, 1}}) {
        auto view = select_signal_view_part(*whole_signal_ref(w.signal, w.ty, w.initial),
                                            std::vector<Place>{Place::index(index)});
        ASSERT_TRUE(view);
        const Rc<DeclScope> child = new_instance_scope(top, "/t");
        child->values[e.signal("/t/s").decl] = Value::of_signal(*view);
        std::optional<Value> x = elab_port_actual(*e.el, *map[0].actual, child);
        ASSERT_TRUE(x) << "w(" << index << ")";
        EXPECT_EQ(as_int(*x), want) << "w(" << index << ")";
    }
}

const char* kPorts = R"(
library ieee; use ieee.std_logic_1164.all;
entity t is
  port (q1 : out std_logic := '1'; q2 : out std_logic; q3 : out std_logic_vector(3 downto 0) := "10Z1";
        q4 : inout bit; q5 : buffer integer := 9; q6 : linkage bit);
end entity;
architecture a of t is
begin
  process begin q3(0) <= '0'; q4 <= '1'; wait; end process;
end architecture;
)";

TEST(ElabPortValues, DefaultPartsOfPortsHeldByWholeSignals) {
    Elab e(kPorts);
    const Rc<DeclScope> top = e.scope("/t");
    struct Case {
        const char* port;
        std::vector<uint8_t> bytes;
    };
    // std_ulogic positions: U 0, X 1, 0 2, 1 3, Z 4.
    const std::vector<Case> cases = {
        {"q1", {3}},
        {"q2", {0}},
        {"q3", {3, 2, 4, 3}},
        {"q5", {9, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const sema::DeclId p = e.port("t", c.port);
        const auto& obj = e.db().decls[p].as<sema::ObjectData>();
        std::vector<PortPart> parts = port_default_parts(*e.el, p, top, obj.type, obj.default_value);
        ASSERT_EQ(parts.size(), 1u) << c.port;
        EXPECT_EQ(parts[0].offset, 0u) << c.port;
        EXPECT_EQ(parts[0].signal, e.signal(std::string("/t/") + c.port).signal) << c.port;
        EXPECT_EQ(parts[0].bytes, c.bytes) << c.port;
    }
    // A declaration that holds no signal in the scope gives nothing.
    const Rc<DeclScope> bare = new_instance_scope({}, "/x");
    const sema::DeclId q1 = e.port("t", "q1");
    EXPECT_TRUE(port_default_parts(*e.el, q1, bare, e.type_of(q1), std::nullopt).empty());
}

TEST(ElabPortValues, PartsOfACompositeReferenceLastPartFirstAndMeasured) {
    Elab e(kActuals);
    const SignalRow& s = e.signal("/t/s");
    const SignalRow& w = e.signal("/t/w");
    const SignalRow& rec = e.signal("/t/rec");
    // A record reference made of s (field 0) and the third element of w (field 1, a view).
    auto w_elem = select_signal_view_part(*whole_signal_ref(w.signal, w.ty, w.initial),
                                          std::vector<Place>{Place::index(1)});
    ASSERT_TRUE(w_elem);
    auto ref = new_signal_ref_node(
        rec.ty, 0, Dir::To, std::nullopt,
        {SignalPart{Place::field_of(0), whole_signal_ref(s.signal, s.ty, s.initial)},
         SignalPart{Place::field_of(1), *w_elem}});
    ASSERT_TRUE(ref);
    const Value value = Value::record({Value::of_int(1), Value::of_int(0)});
    std::vector<SignalRange> ranges;
    measure_signal_ranges(*e.el, **ref, value, ranges);
    const uint32_t step = e.el->signal_reprs.get(w.signal)->kind == kernel::ReprKind::Logic ? 1 : 8;
    const std::vector<SignalRange> expected = {{s.signal, 0, step}, {w.signal, 2 * step, 3 * step}};
    EXPECT_EQ(ranges, expected);
    // A signal the elaborator did not declare adds nothing; its siblings still do.
    auto stray = new_signal_ref_node(
        rec.ty, 0, Dir::To, std::nullopt,
        {SignalPart{Place::field_of(0), whole_signal_ref(SignalId(999), s.ty, s.initial)},
         SignalPart{Place::field_of(1), *w_elem}});
    ranges.clear();
    measure_signal_ranges(*e.el, **stray, value, ranges);
    ASSERT_EQ(ranges.size(), 1u);
    EXPECT_EQ(ranges[0].id, w.signal);
    // A part whose place the value lacks adds nothing.
    ranges.clear();
    measure_signal_ranges(*e.el, **ref, Value::record({Value::of_int(1)}), ranges);
    ASSERT_EQ(ranges.size(), 1u);
    EXPECT_EQ(ranges[0].id, s.signal);

    // The default parts of a port bound to that reference: the last part first.
    const Rc<DeclScope> scope = new_instance_scope(e.scope("/t"), "/t/u1");
    const sema::DeclId r_port = e.port("e", "i");  // any port; its default is given here
    scope->values[r_port] = Value::of_signal(*ref);
    std::vector<PortPart> parts = port_default_parts(*e.el, r_port, scope, rec.ty, std::nullopt);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].signal, w.signal);
    EXPECT_EQ(parts[0].offset, 2 * step);
    EXPECT_EQ(parts[1].signal, s.signal);
    EXPECT_EQ(parts[1].offset, 0u);
}

const char* kViews = R"(
library ieee; use ieee.std_logic_1164.all;
package pk is
  type bus_t is record req : std_logic; data : integer; ack : std_logic; clk : std_logic; end record;
  view master of bus_t is req : out; data : out; ack : in; clk : inout; end view;
  type two_t is record a : bus_t; b : bus_t; end record;
  view pair of two_t is a : view master; b : view master'converse; end view;
end package;
use work.pk.all;
entity t is end entity;
architecture a of t is
  signal s : bus_t;
  signal p : two_t;
begin
  process begin wait; end process;
end architecture;
)";

TEST(ElabPortValues, ModeViewInputsOfARecordHeldInOneSignal) {
    Elab e(kViews, "t", sema::VhdlVersion::Vhdl2019);
    auto view = [&](std::string_view name) { return e.find<sema::ViewData>(name); };
    const SignalRow& s = e.signal("/t/s");
    const SignalRow& p = e.signal("/t/p");
    const uint32_t step = e.el->signal_reprs.get(s.signal)->kind == kernel::ReprKind::Logic ? 1 : 8;
    struct Case {
        const SignalRow* row;
        const char* view;
        bool converse;
        std::vector<std::pair<uint32_t, uint32_t>> ranges;  // in elements
    };
    // Elements: req 0, data 1, ack 2, clk 3; in p, b starts at element 4.
    const std::vector<Case> cases = {
        {&s, "master", false, {{2, 3}}},         // ack (in); clk (inout) never
        {&s, "master", true, {{0, 1}, {1, 2}}},  // req, data (out)
        {&p, "pair", false, {{2, 3}, {4, 5}, {5, 6}}},
        {&p, "pair", true, {{0, 1}, {1, 2}, {6, 7}}},
    };
    for (const Case& c : cases) {
        std::vector<SignalRange> out;
        Rc<SignalRef> ref = whole_signal_ref(c.row->signal, c.row->ty, c.row->initial);
        view_input_parts(*e.el, *ref, c.row->initial, c.row->ty, view(c.view), c.converse, out);
        std::vector<SignalRange> expected;
        for (auto [lo, hi] : c.ranges) expected.push_back({c.row->signal, lo * step, hi * step});
        EXPECT_EQ(out, expected) << c.view << " converse " << c.converse;
    }
    // A view over a value that is not a record adds nothing.
    std::vector<SignalRange> out;
    view_input_parts_of_record(*e.el, s.signal, *e.el->signal_reprs.get(s.signal),
                               Value::of_int(0), s.ty, view("master"), false, 0, out);
    EXPECT_TRUE(out.empty());
}

// ---------------------------------------------------------------------------------------------
// Default drivers

// One default-driver process as the kernel design holds it.
struct DefaultDriver {
    std::string name;
    SignalId signal;
    std::vector<kernel::ByteRange> parts;
    std::vector<uint8_t> init;
};

// The initial value given for driver `i` as an image of its whole signal: the given bytes over
// the signal's initial value; empty when none is given.
std::vector<uint8_t> driver_init_image(const kernel::KernelDesign& design, size_t i) {
    const kernel::DriverInitValue* v = design.driver_inits.get(i);
    if (!v) return {};
    const std::span<const uint8_t> init =
        kernel::design_signal_init(design, design.drivers[i].signal);
    std::vector<uint8_t> out(init.begin(), init.end());
    EXPECT_LE(v->lo + v->bytes.size(), out.size());
    if (v->lo + v->bytes.size() <= out.size())
        std::copy(v->bytes.data(), v->bytes.data() + v->bytes.size(), out.begin() + v->lo);
    return out;
}

std::vector<DefaultDriver> default_drivers(const ElaboratedProcesses& r) {
    std::vector<DefaultDriver> out;
    for (const ProcessModel& m : r.process_models) {
        if (m.kind != ProcessKind::PortDefault) continue;
        const std::string name = kernel::design_process_name(r.design, m.process);
        EXPECT_FALSE(r.design.processes[kernel::idx(m.process)].unit_key != UINT32_MAX);
        const auto& rows = r.scopes[m.scope_row].processes;
        EXPECT_NE(std::find_if(rows.begin(), rows.end(),
                               [&](uint32_t i) { return r.process_models[i].process == m.process; }),
                  rows.end());
        for (size_t i = 0; i < r.design.drivers.size(); ++i) {
            const kernel::DesignDriver& d = r.design.drivers[i];
            if (d.process != m.process) continue;
            DefaultDriver dd{name, d.signal, {d.parts.begin(), d.parts.end()}, {}};
            dd.init = driver_init_image(r.design, i);
            out.push_back(std::move(dd));
        }
    }
    return out;
}

void register_port(Elab& e, std::string_view path, std::string_view port) {
    const Rc<DeclScope> scope = e.scope(path);
    e.el->port_paths.push_back(PortPath{scope, e.port("t", port), e.row(path)});
}

TEST(ElabDefaultDrivers, UndrivenBytesOfOutputPortsGetTheirDefaults) {
    Elab e(kPorts);
    for (const char* p : {"q1", "q2", "q3", "q4", "q5", "q6"}) register_port(e, "/t", p);
    // The signals by name, before the process pass takes the design.
    std::map<std::string, SignalId, std::less<>> ids;
    for (const char* n : {"q1", "q2", "q3", "q5", "q6"})
        ids[n] = e.signal(std::string("/t/") + n).signal;
    const auto signal = [&](const char* n) { return ids.at(n); };
    const uint32_t q6_size = e.el->signal_reprs.get(signal("q6"))->byte_size();
    auto r = elaborate_processes(*e.el);
    ASSERT_TRUE(r) << ::testing::PrintToString(r.error());
    EXPECT_TRUE(e.el->port_paths.empty());
    const std::vector<DefaultDriver> got = default_drivers(*r);
    ASSERT_EQ(got.size(), 5u);
    struct Case {
        const char* name;
        SignalId signal;
        std::vector<kernel::ByteRange> parts;
        std::vector<uint8_t> init;  // empty: not checked
    };
    const std::vector<Case> cases = {
        {"/t/q1'default", signal("q1"), {{0, 1}}, {3}},  // '1'
        {"/t/q2'default", signal("q2"), {{0, 1}}, {0}},  // 'U'
        // The process drives q3(0), the last byte: the others hold "10Z".
        {"/t/q3'default", signal("q3"), {{0, 3}}, {3, 2, 4, 3}},
        {"/t/q5'default", signal("q5"), {{0, 8}}, {9, 0, 0, 0, 0, 0, 0, 0}},
        {"/t/q6'default", signal("q6"), {{0, q6_size}}, {}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(got[i].name, c.name);
        EXPECT_EQ(got[i].signal, c.signal) << c.name;
        EXPECT_EQ(got[i].parts, c.parts) << c.name;
        if (!c.init.empty()) {
            EXPECT_EQ(got[i].init, c.init) << c.name;
        }
    }
    // The defaults come after every other process.
    EXPECT_EQ(kernel::idx(r->process_models.back().process) + 1, r->design.processes.size());
    EXPECT_EQ(r->process_models.front().kind, ProcessKind::Process);
}

TEST(ElabDefaultDrivers, WhichDriversCoverAPortDependsOnResolutionAndPath) {
    Elab e(R"(
library ieee; use ieee.std_logic_1164.all;
entity t is port (ps : out std_logic_vector(1 downto 0) := "10"; pw : out bit_vector(1 downto 0));
end entity;
architecture a of t is
  signal s : std_logic_vector(1 downto 0);
  signal w : bit_vector(1 downto 0);
begin
  u1: block begin
    process begin wait; end process;
    inner: block begin process begin wait; end process; end block;
  end block;
  u10: block begin
    process begin s(1) <= '1'; w(1) <= '1'; wait; end process;
  end block;
end architecture;
)");
    const SignalRow& s = e.signal("/t/s");
    const SignalRow& w = e.signal("/t/w");
    const uint32_t step = e.el->signal_reprs.get(w.signal)->byte_size() / 2;
    // The ports of u1 and of u1/inner are collapsed onto s and w; u1's registered first.
    for (const char* path : {"/t/u1", "/t/u1/inner"}) {
        const Rc<DeclScope> scope = e.scope(path);
        scope->values[e.port("t", "ps")] = *decl_scope_lookup(*scope, s.decl);
        scope->values[e.port("t", "pw")] = *decl_scope_lookup(*scope, w.decl);
        register_port(e, path, "ps");
        register_port(e, path, "pw");
    }
    auto r = elaborate_processes(*e.el);
    ASSERT_TRUE(r) << ::testing::PrintToString(r.error());
    const std::vector<DefaultDriver> got = default_drivers(*r);
    ASSERT_EQ(got.size(), 2u);
    // The inner ports come first: they are the sources of u1's. s is resolved: u10's driver is
    // no driver of u1/inner's port (nor of u1's: u1 is a prefix of u10's path, not its parent).
    EXPECT_EQ(got[0].name, "/t/u1/inner/ps'default");
    EXPECT_EQ(got[0].signal, s.signal);
    EXPECT_EQ(got[0].parts, (std::vector<kernel::ByteRange>{{0, 2}}));
    EXPECT_EQ(got[0].init, (std::vector<uint8_t>{3, 2}));
    // w is not: u10's driver of w(1) covers the first element wherever it is.
    EXPECT_EQ(got[1].name, "/t/u1/inner/pw'default");
    EXPECT_EQ(got[1].signal, w.signal);
    EXPECT_EQ(got[1].parts, (std::vector<kernel::ByteRange>{{step, 2 * step}}));
    // u1's ports find their bytes covered by the inner defaults, lying below u1.
}

TEST(ElabDefaultDrivers, APortOfASiblingIsNoSource) {
    Elab e(R"(
library ieee; use ieee.std_logic_1164.all;
entity t is port (ps : out std_logic := '1'); end entity;
architecture a of t is
  signal s : std_logic;
begin
  u1: block begin process begin wait; end process; end block;
  u10: block begin process begin wait; end process; end block;
end architecture;
)");
    const SignalRow& s = e.signal("/t/s");
    for (const char* path : {"/t/u10", "/t/u1"}) {
        const Rc<DeclScope> scope = e.scope(path);
        scope->values[e.port("t", "ps")] = *decl_scope_lookup(*scope, s.decl);
        register_port(e, path, "ps");
    }
    auto r = elaborate_processes(*e.el);
    ASSERT_TRUE(r) << ::testing::PrintToString(r.error());
    const std::vector<DefaultDriver> got = default_drivers(*r);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].name, "/t/u10/ps'default");
    EXPECT_EQ(got[1].name, "/t/u1/ps'default");
}

TEST(ElabDefaultDrivers, ProcessesDrivingAPortStartFromItsDefault) {
    Elab e(R"(
library ieee; use ieee.std_logic_1164.all;
entity t is port (ps : out std_logic_vector(1 downto 0) := "10"); end entity;
architecture a of t is
  signal s : std_logic_vector(1 downto 0);
begin
  u1: block begin
    process begin ps(1) <= '0' after 1 ns; wait; end process;
  end block;
end architecture;
)");
    const SignalRow& s = e.signal("/t/s");
    // u1's ps is collapsed onto s, whose own initial value is "UU".
    const Rc<DeclScope> scope = e.scope("/t/u1");
    scope->values[e.port("t", "ps")] = *decl_scope_lookup(*scope, s.decl);
    auto r = elaborate_processes(*e.el);
    ASSERT_TRUE(r) << ::testing::PrintToString(r.error());
    ASSERT_EQ(r->design.drivers.size(), 1u);
    EXPECT_EQ(r->design.drivers[0].signal, s.signal);
    ASSERT_TRUE(r->design.driver_inits.get(0));
    EXPECT_EQ(driver_init_image(r->design, 0), (std::vector<uint8_t>{3, 2}));
}

TEST(ElabDefaultDrivers, InputElementsOfAModeViewPortGetNone) {
    Elab e(std::string(kViews) + R"(
use work.pk.all;
entity v is port (m : view master); end entity;
)",
           "t", sema::VhdlVersion::Vhdl2019);
    const SignalRow& s = e.signal("/t/s");
    const sema::DeclId m = e.port("v", "m");
    const Rc<DeclScope> scope = e.scope("/t");
    scope->values[m] = *decl_scope_lookup(*scope, s.decl);
    e.el->port_paths.push_back(PortPath{scope, m, e.row("/t")});
    const uint32_t step = e.el->signal_reprs.get(s.signal)->kind == kernel::ReprKind::Logic ? 1 : 8;
    auto r = elaborate_processes(*e.el);
    ASSERT_TRUE(r) << ::testing::PrintToString(r.error());
    const std::vector<DefaultDriver> got = default_drivers(*r);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].name, "/t/m'default");
    // req, data, clk: everything but ack, which the view makes an input.
    EXPECT_EQ(got[0].parts,
              (std::vector<kernel::ByteRange>{{0, 2 * step}, {3 * step, 4 * step}}));
}

}  // namespace
}  // namespace vexa::sim
