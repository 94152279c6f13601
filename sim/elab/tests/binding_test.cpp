// Binding of instances: component configurations, configuration specifications, default
// binding, configuration and direct entity instantiations, with their messages; and the
// look-ups over packages, bound verification units and signal ranges.

#include "sim/elab/binding.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "kernel/kernel.h"
#include "sim/elab/elaborate.h"
#include "sim/elab/lookups.h"
#include "sim/signal_ref.h"
#include "vhdl-sema/conc_records.h"
#include "vhdl-sema/config_records.h"
#include "vhdl-sema/db.h"
#include "vhdl-sema/design.h"
#include "vhdl-sema/unit_queries.h"

namespace vexa::sim {
namespace {

sema::Design analysed(const std::vector<std::pair<std::string, std::string>>& files) {
    sema::Design design = sema::new_design(sema::VhdlVersion::Vhdl2008);
    for (const auto& [library, text] : files) {
        EXPECT_TRUE(sema::add_source_file(design, library, library + ".vhd", text, false,
                                          sema::VhdlVersion::Vhdl2008));
        for (const auto& d : design.diagnostics)
            ADD_FAILURE() << sema::format_diagnostic(design, d);
    }
    return design;
}

std::optional<sema::DeclId> unit_named(const sema::Db& db, std::string_view name) {
    std::optional<sema::Symbol> s = sema::find_name(db, name);
    if (!s) return std::nullopt;
    for (const sema::DesignLibrary& lib : db.libraries)
        if (const sema::DeclId* d = lib.units.get(*s)) return *d;
    return std::nullopt;
}

const sema::ConcInstance* instance_named(const sema::Db& db, std::string_view entity,
                                         std::string_view arch, std::string_view label) {
    std::optional<sema::DeclId> a = sema::find_architecture(db, *sema::find_name(db, entity), arch);
    if (!a) return nullptr;
    for (const sema::ConcStmt& s : sema::statement_part(db, *a)->statements)
        if (const auto* i = s.get_if<sema::ConcInstance>(); i && i->label == label) return i;
    return nullptr;
}

// What a decision comes to, as text: "entity(architecture)", "unbound", or the message.
std::string outcome(const sema::Db& db, const BindingDecision& d) {
    if (d.error) return *d.error;
    if (d.warning) return *d.warning;
    if (!d.bound) return "unbound";
    std::string out = fmt::format("{}({})", db.text(db.decls[d.bound->entity].name),
                                  db.text(db.decls[d.bound->architecture].name));
    if (!d.bound->vunits.empty()) out += fmt::format(" +{} vunit", d.bound->vunits.size());
    if (d.bound->block_config) out += " configured";
    return out;
}

const char* kUnits = R"(
entity leaf is generic (w : integer := 8); end entity;
architecture a1 of leaf is begin end architecture;
architecture \A3\ of leaf is begin end architecture;
architecture a2 of leaf is begin end architecture;
entity other is end entity;
architecture x of other is begin end architecture;
package pkg is end package;
entity lonely is end entity;
)";

const char* kTop = R"(
entity top is end entity;
architecture rtl of top is
  component leaf is generic (w : integer := 4); end component;
  component other is end component;
  component pkg is end component;
  component ghost is end component;
  component lonely is end component;
  for s1 : other use entity work.leaf(a1);
  for all : ghost use entity work.other;
begin
  u1: leaf;
  u2: leaf;
  u3: other;
  s1: other;
  p1: pkg;
  g1: ghost;
  l1: lonely;
  d1: entity work.leaf(A1);
  d2: entity work.leaf;
  d3: entity work.leaf(\A3\);
end architecture;
configuration labels of top is
  for rtl
    for all : leaf use entity work.leaf(a1); end for;
    for U1 : LEAF use entity work.leaf(a2); end for;
  end for;
end configuration;
configuration kinds of top is
  for rtl
    for others : leaf use entity work.leaf(a2); end for;
    for all : leaf use entity work.other; end for;
    for u3 : other use open; end for;
    for s1 : other end for;
  end for;
end configuration;
)";

TEST(Binding, DecisionsByConfigurationSpecificationAndDefault) {
    sema::Design design = analysed({{"work", kUnits}, {"work", kTop}});
    const sema::Db& db = design.db;
    struct Case {
        const char* configuration;  // the current block configuration's, or none
        const char* label;
        std::string expected;
    };
    const std::vector<Case> cases = {
        // Default binding: the entity of the component's name, its last architecture.
        {nullptr, "u1", "leaf(a2)"},
        {nullptr, "u3", "other(x)"},
        // A configuration specification of the region.
        {nullptr, "s1", "leaf(a1)"},
        {nullptr, "g1", "other(x)"},
        // A package of the component's name, an entity without architecture.
        {nullptr, "p1",
         "/top/p1: component instance is not bound: no entity of its name, and no configuration "
         "binds it (LRM 7.3.3)"},
        {nullptr, "l1", "/top/l1: entity lonely has no architecture"},
        // Direct instantiation: a basic architecture name folds, an extended one is exact; none
        // named: the last one analysed.
        {nullptr, "d1", "leaf(a1)"},
        {nullptr, "d2", "leaf(a2)"},
        {nullptr, "d3", "leaf(\\A3\\)"},
        // A label named anywhere wins over `all`, in any case and in either order.
        {"labels", "u1", "leaf(a2)"},
        {"labels", "u2", "leaf(a1)"},
        // `all` wins over `others`; `open` leaves the instance unbound without a message; a
        // component configuration without entity aspect keeps the specification's binding.
        {"kinds", "u2", "other(x)"},
        {"kinds", "u3", "unbound"},
        {"kinds", "s1", "leaf(a1)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("{} {}", c.configuration ? c.configuration : "-", c.label));
        const sema::BlockConfiguration* config = nullptr;
        if (c.configuration) {
            std::optional<sema::DeclId> conf = unit_named(db, c.configuration);
            ASSERT_TRUE(conf);
            config = db.decls[*conf].as<sema::ConfigurationData>().block.get();
        }
        const sema::ConcInstance* inst = instance_named(db, "top", "rtl", c.label);
        ASSERT_TRUE(inst);
        EXPECT_EQ(outcome(db, decide_binding(db, config, *inst, fmt::format("/top/{}", c.label))),
                  c.expected);
    }
}

// The reports a design makes when it runs to its end, "process: message" in name order; or
// its errors.
std::vector<std::string> run_messages(const std::vector<std::pair<std::string, std::string>>& files,
                                      std::string_view top, const GenericOverrides& g = {}) {
    sema::Design design = analysed(files);
    ElabResult r = elaborate(design, top, g);
    if (!r) return r.error();
    EXPECT_TRUE(kernel::run_until(*r->kernel, UINT64_MAX, UINT64_MAX).has_value());
    std::vector<std::string> out;
    for (const kernel::ReportEntry& e : r->kernel->state.reports)
        out.push_back(fmt::format("{}: {}", e.process, e.message));
    std::sort(out.begin(), out.end());
    return out;
}

const char* kLeaf = R"(
entity leaf is generic (g : integer := 8; width : integer := 1); end entity;
architecture a of leaf is
begin
  p: process
  begin
    report "g=" & integer'image(g) & " width=" & integer'image(width);
    wait;
  end process;
end architecture;
)";

// Generics cross the two levels of a component instance: the instance's actuals or the
// component's defaults give the component's generics, which the binding's generic map (or the
// association by name) hands to the entity.
TEST(BoundInstance, GenericsOfBothLevels) {
    const char* top = R"(
entity top is end entity;
architecture rtl of top is
  component leaf is generic (g : integer := 4; width : integer := 2); end component;
  component scaled is generic (w : integer := 0); end component;
  for c2 : scaled use entity work.leaf generic map (g => 100, width => w * 2);
begin
  c1: leaf;
  c2: scaled generic map (w => 3);
  d1: entity work.leaf generic map (g => 7);
end architecture;
)";
    EXPECT_EQ(run_messages({{"work", kLeaf}, {"work", top}}, "top"),
              (std::vector<std::string>{"/top/c1/p: g=4 width=2", "/top/c2/p: g=100 width=6",
                                        "/top/d1/p: g=7 width=1"}));
    // A path override names the entity's generic of the instance, whichever level gave it.
    EXPECT_EQ(run_messages({{"work", kLeaf}, {"work", top}}, "top",
                           {{"TOP.C2.width", "5"}, {"top.d1.G", "-1"}}),
              (std::vector<std::string>{"/top/c1/p: g=4 width=2", "/top/c2/p: g=100 width=5",
                                        "/top/d1/p: g=-1 width=1"}));
}

// The ports of a component instance: the instance's map composed with the binding's (or the
// association by name) into one map of the entity's ports, actual expressions and conversions
// on both sides included; an entity port the component lacks is open and takes its default.
TEST(BoundInstance, PortMapsOfBothLevelsCompose) {
    const char* design = R"(library ieee; use ieee.std_logic_1164.all, ieee.numeric_std.all;
entity add1 is
  port (a : in unsigned(7 downto 0); s : out unsigned(7 downto 0); extra : in integer := 42);
end entity;
architecture rtl of add1 is begin
  s <= a + to_unsigned(extra, 8);
end architecture;
library ieee; use ieee.std_logic_1164.all, ieee.numeric_std.all;
entity conv is
  port (n : in integer; r : out signed(7 downto 0));
end entity;
architecture rtl of conv is begin
  r <= to_signed(-n, 8);
end architecture;
library ieee; use ieee.std_logic_1164.all, ieee.numeric_std.all;
entity top is end entity;
architecture sim of top is
  component add1 is port (a : in unsigned(7 downto 0); s : out unsigned(7 downto 0)); end component;
  component adder2 is port (x : in unsigned(7 downto 0); y : out unsigned(7 downto 0)); end component;
  component conv is port (n : in integer; r : out signed(7 downto 0)); end component;
  for u2 : adder2 use entity work.add1 port map (a => x, s => y, extra => 1);
  signal i1, o1, o2, o3 : unsigned(7 downto 0) := (others => '0');
begin
  u1: add1 port map (a => i1, s => o1);
  u2: adder2 port map (x => i1, y => o2);
  u3: conv port map (n => to_integer(i1), unsigned(r) => o3);
  process
  begin
    i1 <= to_unsigned(5, 8);
    wait for 1 ns;
    report integer'image(to_integer(o1)) & " " & integer'image(to_integer(o2)) & " " & integer'image(to_integer(o3));
    wait;
  end process;
end architecture;
)";
    EXPECT_EQ(run_messages({{"work", design}}, "top"),
              std::vector<std::string>{"/top/_p3: 47 6 251"});
}

// An unbound component instance is a warning of the run, its ports still connected in a shell;
// an entity without architecture fails the elaboration.
TEST(BoundInstance, UnboundAndMissingArchitecture) {
    const char* design = R"(
entity noarch is end entity;
entity top is end entity;
architecture rtl of top is
  component ghost is port (p : in bit); end component;
  component noarch is end component;
  signal s : bit;
begin
  g1: ghost port map (p => s);
  {}
end architecture;
)";
    EXPECT_EQ(run_messages({{"work", fmt::format(fmt::runtime(design), "")}}, "top"),
              std::vector<std::string>{
                  ": /top/g1: component instance is not bound: no entity of its name, and no "
                  "configuration binds it (LRM 7.3.3)"});
    EXPECT_EQ(run_messages({{"work", fmt::format(fmt::runtime(design), "n1: noarch;")}}, "top"),
              std::vector<std::string>{"/top/n1: entity noarch has no architecture"});
}

// A configuration instantiation takes the configuration's architecture; a component with
// generic types and subprograms binds (by default) to the entity copy analysis made for the
// instance, and the component's defaults still cross to the entity.
TEST(BoundInstance, ConfigurationInstancesAndGenericTypes) {
    const char* design = R"(entity leaf is generic (g : integer := 8); end entity;
architecture a1 of leaf is
begin
  p: process begin report "a1 g=" & integer'image(g); wait; end process;
end architecture;
architecture a2 of leaf is
begin
  p: process begin report "a2 g=" & integer'image(g); wait; end process;
end architecture;
configuration lc of leaf is for a1 end for; end configuration;
entity gen is generic (type t; v : t; function img (x : t) return string; w : integer := 1); end entity;
architecture a of gen is
begin
  p: process begin report img(v) & " w=" & integer'image(w); wait; end process;
end architecture;
package imgs is
  function int_img (x : integer) return string;
  function bool_img (x : boolean) return string;
end package;
package body imgs is
  function int_img (x : integer) return string is begin return integer'image(x); end function;
  function bool_img (x : boolean) return string is begin return boolean'image(x); end function;
end package body;
use work.imgs.all;
entity top is end entity;
architecture rtl of top is
  component gen is generic (type t; v : t; function img (x : t) return string; w : integer := 2); end component;
begin
  c1: configuration work.lc generic map (g => 3);
  c2: entity work.leaf;
  u1: gen generic map (t => integer, v => 5, img => int_img);
  u2: gen generic map (t => boolean, v => true, img => bool_img, w => 7);
end architecture;
)";
    EXPECT_EQ(run_messages({{"work", design}}, "top"),
              (std::vector<std::string>{"/top/c1/p: a1 g=3", "/top/c2/p: a2 g=8",
                                        "/top/u1/p: 5 w=2", "/top/u2/p: true w=7"}));
}

// A component configuration's nested block configuration configures the bound architecture
// only: the next instance is configured by the enclosing block configuration again.
TEST(BoundInstance, NestedBlockConfigurationEndsWithTheInstance) {
    const char* design = R"(
entity leaf is end entity;
architecture a1 of leaf is
begin
  p: process begin report "a1"; wait; end process;
end architecture;
architecture a2 of leaf is
begin
  p: process begin report "a2"; wait; end process;
end architecture;
entity mid is end entity;
architecture m of mid is
  component leaf is end component;
begin
  x: leaf;
end architecture;
entity top is end entity;
architecture rtl of top is
  component mid is end component;
  component leaf is end component;
begin
  m1: mid;
  l1: leaf;
  m2: mid;
end architecture;
configuration cfg of top is
  for rtl
    for m1 : mid
      use entity work.mid(m);
      for m
        for x : leaf use entity work.leaf(a1); end for;
      end for;
    end for;
    for l1 : leaf use entity work.leaf(a1); end for;
  end for;
end configuration;
)";
    EXPECT_EQ(run_messages({{"work", design}}, "cfg"),
              (std::vector<std::string>{"/top/l1/p: a1", "/top/m1/x/p: a1", "/top/m2/x/p: a2"}));
}

// Verification units elaborate inside the instance (or the top) they are bound to: after its
// architecture (which holds the units bound to its entity), those its binding or configuration
// names, then those bound to its path.
TEST(BoundInstance, VerificationUnitsAfterTheArchitecture) {
    const char* design = R"(
entity leaf is end entity;
architecture a of leaf is begin arch: process begin wait; end process; end architecture;
entity top is end entity;
architecture rtl of top is
  component leaf is end component;
begin
  u1: leaf;
end architecture;
)";
    const char* units = R"(
vunit vnamed { named: process begin wait; end process; }
vunit vtop_named { top_named: process begin wait; end process; }
vunit vby_path (top.U1) { by_path: process begin wait; end process; }
vunit vjoined (top) { joined: process begin wait; end process; }
configuration cfg of top is
  use vunit vtop_named;
  for rtl
    for u1 : leaf use entity work.leaf; use vunit vnamed; end for;
  end for;
end configuration;
)";
    sema::Design d = analysed({{"work", design}, {"work", units}});
    ElabResult r = elaborate(d, "cfg", {});
    ASSERT_TRUE(r) << ::testing::PrintToString(r.error());
    std::vector<std::string> names;
    for (const ProcessModel& m : r->process_models)
        names.push_back(kernel::process_name(r->kernel->state, m.process));
    EXPECT_EQ(names, (std::vector<std::string>{"/top/u1/arch", "/top/u1/named", "/top/u1/by_path",
                                               "/top/joined", "/top/top_named"}));
}

TEST(Lookups, ScopedSignalRanges) {
    const std::vector<NamedRange> first = {
        {"/top/u1/p", {0, 1}}, {"/top/u10", {1, 2}}, {"/top/u1", {2, 3}}};
    const std::vector<NamedRange> second = {{"/other", {3, 4}}};
    const kernel::SignalId s(7), t(8);
    const std::vector<SignalRange> unnamed = {{s, 4, 6}, {t, 6, 8}, {s, 8, 9}};
    auto collect = [&](std::span<const NamedRange> a, std::span<const NamedRange> b, bool filter) {
        ScopedSignalRanges it{a, b, "/top/u1", filter, unnamed, s, 0};
        std::vector<ByteRange> out;
        while (std::optional<ByteRange> r = next_scoped_signal_range(it)) out.push_back(*r);
        return out;
    };
    EXPECT_EQ(collect(first, second, true),
              (std::vector<ByteRange>{{0, 1}, {2, 3}, {4, 6}, {8, 9}}));
    EXPECT_EQ(collect(first, second, false),
              (std::vector<ByteRange>{{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 6}, {8, 9}}));
    EXPECT_EQ(collect({}, {}, true), (std::vector<ByteRange>{{4, 6}, {8, 9}}));
}

TEST(Lookups, PackageUnitsOfEveryLibrary) {
    sema::Design design = analysed({{"work", "package p1 is end; entity e is end;"},
                                    {"lib2", "package p2 is end;"},
                                    {"lib3", "entity f is end;"}});
    const sema::Db& db = design.db;
    std::vector<std::string> found;
    PackageUnits it = package_units(db);
    while (std::optional<sema::DeclId> d = next_package_unit(it)) {
        const std::string name(db.text(db.decls[*d].name));
        if (name == "p1" || name == "p2" || name == "e" || name == "f") found.push_back(name);
    }
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::string>{"p1", "p2"}));
}

}  // namespace
}  // namespace vexa::sim
