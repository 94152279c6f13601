// Recording runs of the driver: --vcd from memory, --wave into a database and the VCD written from
// it, and what a run that stops on a kernel error leaves behind.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/driver.h"
#include "cli/tests/captured_console.h"
#include "wave/reader.h"

namespace vexa::cli {
namespace {

std::string read_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct RunResult {
    int code = 0;
    std::string out;
    std::string err;
};

RunResult run(const std::vector<std::string>& args) {
    Captured cap;
    RunResult r;
    r.code = run_command_line(args, cap.console);
    r.out = cap.out();
    r.err = cap.err();
    return r;
}

// A file of the test's own under the temporary folder.
std::string temp_path(const std::string& name) {
    return ::testing::TempDir() + "vexa-recording-" + name;
}

std::string write_design(const std::string& name, const std::string& text) {
    const std::string path = temp_path(name + ".vhd");
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

struct Case {
    const char* name;
    const char* text;
    int code;
};

const Case kCases[] = {
    // A change in a delta cycle of time 0, then one at the first time step.
    {"delta0", R"(
entity delta0 is end entity;
architecture a of delta0 is
  signal n : integer := 0;
begin
  process begin
    n <= 1; wait for 2 ns; n <= 2; wait for 3 ns; n <= 3; wait;
  end process;
end architecture;
)",
     0},
    // Records, strings, bit vectors and times laid out leaf by leaf; a clock stopped by a guard.
    {"shapes", R"(
library ieee;
use ieee.std_logic_1164.all;
entity shapes is end entity;
architecture a of shapes is
  type rec is record n : integer; v : std_logic_vector(3 downto 0); end record;
  type ints is array (0 to 2) of integer;
  signal clk : std_logic := '0';
  signal r : rec := (0, "0000");
  signal s : string(1 to 3) := "abc";
  signal b : bit_vector(1 downto 0) := "00";
  signal tm : time := 0 ns;
  signal k : ints := (others => 0);
begin
  clk <= not clk after 5 ns when now < 30 ns;
  process (clk) begin
    if rising_edge(clk) then
      r.n <= r.n + 1; r.v <= not r.v; b <= not b; tm <= now; k(1) <= k(1) + 2;
      s <= "x" & s(1 to 2);
    end if;
  end process;
end architecture;
)",
     0},
    // Zero-delay oscillation from 5 ns: the run stops on the delta limit.
    {"oscillates", R"(
entity oscillates is end entity;
architecture a of oscillates is
  signal n : integer := 0;
  signal x, go : bit := '0';
begin
  process begin
    n <= 1; wait for 2 ns; n <= 2; wait for 3 ns; go <= '1'; wait;
  end process;
  process (x, go) begin
    if go = '1' then x <= not x; end if;
  end process;
end architecture;
)",
     1},
};

// The VCD written from the database equals the one written from the memory recording, with or
// without delta cycles in the database, and whether or not the run ended on a kernel error.
TEST(Recording, VcdFromTheDatabaseEqualsTheDirectOne) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string design = write_design(c.name, c.text);
        const std::string direct = temp_path(std::string(c.name) + "-direct.vcd");
        RunResult r = run({"--no-summary", "--vcd", direct, design});
        EXPECT_EQ(r.code, c.code) << r.err;
        const std::string want = read_text(direct);
        ASSERT_NE(want.find("$enddefinitions $end"), std::string::npos) << want;
        for (const char* deltas : {"on", "off"}) {
            SCOPED_TRACE(deltas);
            const std::string db = temp_path(std::string(c.name) + "-" + deltas + ".zvw");
            const std::string vcd = temp_path(std::string(c.name) + "-" + deltas + ".vcd");
            RunResult w = run({"--no-summary", "--wave-deltas", deltas, "--wave", db, "--vcd", vcd, design});
            EXPECT_EQ(w.code, c.code) << w.err;
            EXPECT_EQ(w.out, r.out);
            EXPECT_EQ(w.err, r.err);
            EXPECT_TRUE(wave::open_wave_db(db).has_value());
            EXPECT_EQ(read_text(vcd), want);
        }
    }
}

TEST(Recording, KernelErrorKeepsWhatWasRecordedUpToIt) {
    const Case& c = kCases[2];
    const std::string design = write_design("error", c.text);
    const std::string vcd = temp_path("error.vcd");
    RunResult r = run({"--vcd", vcd, design});
    EXPECT_EQ(r.code, 1);
    // The summary line is printed for a run ended by a kernel error too.
    EXPECT_EQ(r.out.rfind("simulation of work.oscillates ended at 5 ns (stopped); ", 0), 0u) << r.out;
    EXPECT_EQ(r.err.rfind("error: the model does not settle at 5 ns", 0), 0u) << r.err;
    const std::string text = read_text(vcd);
    // n's change at 2 ns and go's rise at 5 ns, the time of the error.
    EXPECT_NE(text.find("#2000000\ns2 !\n#5000000\n"), std::string::npos) << text;
    EXPECT_NE(text.find("1#\n"), std::string::npos) << text;
}

TEST(Recording, LayoutsNameTheLeaves) {
    const std::string design = write_design("names", kCases[1].text);
    const std::string vcd = temp_path("names.vcd");
    ASSERT_EQ(run({"--no-summary", "--vcd", vcd, design}).code, 0);
    const std::string text = read_text(vcd);
    for (const char* line : {"$scope module shapes $end\n", "$var wire 1 ! clk $end\n",
                             "$scope module r $end\n", "$var wire 4 # v[3:0] $end\n",
                             "$var wire 2 % b[1:0] $end\n", "$scope module k $end\n",
                             "$var string 1 ( (1) $end\n", "s\"xab\" $\n", "s15_ns &\n"}) {
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    }
}

// Ports show under their instance: one collapsed onto a whole signal shares its trace, one
// collapsed onto an element of an array signal gets a trace of those bytes.
TEST(Recording, PortsShowUnderTheirInstance) {
    const std::string design = write_design("ports", R"(
entity leaf is
  port (clk : in bit; a : in bit_vector(3 downto 0));
end entity;
architecture rtl of leaf is begin end architecture;
entity ports is end entity;
architecture a of ports is
  type vec is array (0 to 1) of bit_vector(3 downto 0);
  signal clk : bit;
  signal x : vec;
begin
  g: for i in 0 to 1 generate
    u: entity work.leaf port map (clk => clk, a => x(i));
  end generate;
  process begin
    wait for 1 ns;
    x <= ("0011", "0101"); clk <= '1'; wait;
  end process;
end architecture;
)");
    const std::string vcd = temp_path("ports.vcd");
    RunResult r = run({"--no-summary", "--vcd", vcd, design});
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string text = read_text(vcd);
    for (const char* part :
         {"$scope module g(0) $end\n$scope module u $end\n$var wire 1 ! clk $end\n$var wire 4 $ a[3:0] $end\n",
          "$scope module g(1) $end\n$scope module u $end\n$var wire 1 ! clk $end\n$var wire 4 % a[3:0] $end\n",
          "#1000000\n1!\nb0011 \"\nb0101 #\nb0011 $\nb0101 %\n"}) {
        EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
    }
}

TEST(Recording, DatabaseThatCannotBeCreatedStopsBeforeTheRun) {
    const std::string design = write_design("nodir", kCases[0].text);
    RunResult r = run({"--wave", "/nonexistent-folder/w.zvw", design});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err,
              "error: the waveform database cannot be written: cannot access "
              "/nonexistent-folder/w.zvw: No such file or directory\n");
}

TEST(Recording, VcdThatCannotBeWrittenFailsTheRunAfterTheSummary) {
    const std::string design = write_design("novcd", kCases[0].text);
    RunResult r = run({"--vcd", "/nonexistent-folder/w.vcd", design});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out.rfind("simulation of", 0), 0u) << r.out;
    EXPECT_EQ(r.err.rfind("error: the VCD file was not written: cannot access /nonexistent-folder/w.vcd", 0),
              0u)
        << r.err;
}

}  // namespace
}  // namespace vexa::cli
