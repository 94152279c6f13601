// Marked (protected) files: the scopes entered while one is current, design entities whose
// architecture is in one, everything below them, and the signals and processes declared in one
// are hidden; the rest of the design is shown.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/kernel.h"
#include "sim/elab/elaborate.h"
#include "vhdl-sema/design.h"

namespace vexa::sim {
namespace {

// The entity of ip.vhd is in the open file, its architecture in the marked one; the package of
// the marked file declares a signal; leaf is instantiated by the hidden architecture.
const char* kOpenUnits = R"(
library ieee;
use ieee.std_logic_1164.all;
entity leaf is port (x : in std_logic); end entity;
architecture a of leaf is
  signal leaf_s : std_logic;
begin
  leaf_p : process (x) begin leaf_s <= x; end process;
end architecture;

library ieee;
use ieee.std_logic_1164.all;
entity half is port (h : in std_logic); end entity;
architecture a of half is
  signal half_s : std_logic;
begin
  half_p : process (h) begin half_s <= h; end process;
end architecture;
)";

const char* kOpenTop = R"(
library ieee;
use ieee.std_logic_1164.all;
use work.secret_pkg.all;
entity top is end entity;
architecture a of top is
  signal top_s : std_logic := '0';
begin
  top_p : process begin top_s <= not top_s; wait for 1 ns; end process;
  u_ip : entity work.ip port map (d => top_s);
  u_half : entity work.half port map (h => top_s);
  b : block is
    signal blk_s : std_logic;
  begin
    blk_s <= top_s;
  end block;
end architecture;
)";

const char* kMarkedPackage = R"(
library ieee;
use ieee.std_logic_1164.all;
package secret_pkg is
  signal pkg_s : std_logic;
end package;
)";

const char* kIpEntity = R"(
library ieee;
use ieee.std_logic_1164.all;
entity ip is port (d : in std_logic); end entity;
)";

const char* kIpArchitecture = R"(
library ieee;
use ieee.std_logic_1164.all;
architecture a of ip is
  signal ip_s : std_logic;
begin
  ip_p : process (d) begin ip_s <= d; end process;
  u_leaf : entity work.leaf port map (x => ip_s);
end architecture;
)";

// The entity `half` is declared in the marked file this time, its architecture in the open one.
const char* kMarkedHalfEntity = R"(
library ieee;
use ieee.std_logic_1164.all;
entity half is
  port (h : in std_logic);
  signal ent_s : std_logic;
begin
  ent_p : process begin wait; end process;
end entity;
)";

SimulationCore elab_with_marks() {
    sema::Design design = sema::new_design(sema::VhdlVersion::Vhdl2008);
    const auto v = sema::VhdlVersion::Vhdl2008;
    EXPECT_TRUE(sema::add_source_file(design, "work", "pkg.vhd", kMarkedPackage, true, v));
    EXPECT_TRUE(sema::add_source_file(design, "work", "units.vhd", kOpenUnits, false, v));
    EXPECT_TRUE(sema::add_source_file(design, "work", "ip_ent.vhd", kIpEntity, false, v));
    EXPECT_TRUE(sema::add_source_file(design, "work", "ip_arch.vhd", kIpArchitecture, true, v));
    EXPECT_TRUE(sema::add_source_file(design, "work", "top.vhd", kOpenTop, false, v));
    for (const auto& d : design.diagnostics) ADD_FAILURE() << sema::format_diagnostic(design, d);
    ElabResult r = elaborate(design, "top", {});
    EXPECT_TRUE(r) << ::testing::PrintToString(r ? std::vector<std::string>{} : r.error());
    return std::move(*r);
}

TEST(MarkedFiles, HideTheirScopesSignalsAndProcesses) {
    SimulationCore core = elab_with_marks();
    const kernel::KernelState& state = core.kernel->state;
    auto scope_hidden = [&](std::string_view name) {
        for (const ElabScope& s : core.scopes)
            if (s.name == name) return s.hidden != 0;
        ADD_FAILURE() << "no scope " << name;
        return false;
    };
    auto signal_hidden = [&](std::string_view name) {
        for (const SignalRow& row : core.signal_rows)
            if (kernel::signal_name(state, row.signal) == name) return row.hidden != 0;
        ADD_FAILURE() << "no signal " << name;
        return false;
    };
    auto process_hidden = [&](std::string_view label) {
        for (const ProcessModel& p : core.process_models)
            if (p.label == label) return p.hidden;
        ADD_FAILURE() << "no process " << label;
        return false;
    };
    EXPECT_FALSE(scope_hidden("top"));
    EXPECT_FALSE(scope_hidden("b"));
    EXPECT_FALSE(scope_hidden("u_half"));
    EXPECT_TRUE(scope_hidden("work.secret_pkg"));  // entered while its marked file is current
    EXPECT_TRUE(scope_hidden("u_ip"));             // its architecture's file is marked
    EXPECT_TRUE(scope_hidden("u_leaf"));           // below a hidden scope, from an open file

    EXPECT_FALSE(signal_hidden("/top/top_s"));
    EXPECT_FALSE(signal_hidden("/top/b/blk_s"));
    EXPECT_FALSE(signal_hidden("/top/u_half/half_s"));
    EXPECT_TRUE(signal_hidden("/work.secret_pkg/pkg_s"));
    EXPECT_TRUE(signal_hidden("/top/u_ip/ip_s"));
    EXPECT_TRUE(signal_hidden("/top/u_ip/u_leaf/leaf_s"));

    EXPECT_FALSE(process_hidden("top_p"));
    EXPECT_FALSE(process_hidden("half_p"));
    EXPECT_TRUE(process_hidden("ip_p"));
    EXPECT_TRUE(process_hidden("leaf_p"));
}

TEST(MarkedFiles, HideTheSignalsTheyDeclareInAShownScope) {
    // half's entity, with its signal and process, comes from a marked file; its architecture
    // does not.
    sema::Design design = sema::new_design(sema::VhdlVersion::Vhdl2008);
    const auto v = sema::VhdlVersion::Vhdl2008;
    const std::string top = R"(
library ieee;
use ieee.std_logic_1164.all;
architecture a of half is
  signal half_s : std_logic;
begin
  half_p : process (h) begin half_s <= h; end process;
end architecture;
library ieee;
use ieee.std_logic_1164.all;
entity top is end entity;
architecture a of top is
  signal top_s : std_logic := '0';
begin
  u_half : entity work.half port map (h => top_s);
end architecture;
)";
    EXPECT_TRUE(sema::add_source_file(design, "work", "half.vhd", kMarkedHalfEntity, true, v));
    EXPECT_TRUE(sema::add_source_file(design, "work", "top.vhd", top, false, v));
    for (const auto& d : design.diagnostics) ADD_FAILURE() << sema::format_diagnostic(design, d);
    ElabResult r = elaborate(design, "top", {});
    ASSERT_TRUE(r);
    const kernel::KernelState& state = r->kernel->state;
    std::vector<std::string> hidden, shown;
    for (const SignalRow& row : r->signal_rows)
        (row.hidden ? hidden : shown).push_back(kernel::signal_name(state, row.signal));
    EXPECT_EQ(hidden, std::vector<std::string>{"/top/u_half/ent_s"});
    EXPECT_EQ(shown, (std::vector<std::string>{"/top/top_s", "/top/u_half/half_s"}));
    for (const ElabScope& s : r->scopes) EXPECT_EQ(s.hidden, 0) << s.name;
    std::vector<std::string> hidden_processes;
    for (const ProcessModel& p : r->process_models)
        if (p.hidden) hidden_processes.push_back(p.label);
    EXPECT_EQ(hidden_processes, std::vector<std::string>{"ent_p"});
}

}  // namespace
}  // namespace vexa::sim
