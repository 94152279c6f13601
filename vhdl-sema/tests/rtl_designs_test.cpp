// Whole RTL designs (counters, FIFOs, a UART, generates, components and blocks) analyse without a
// diagnostic at the versions they are written for.

#include <gtest/gtest.h>

#include "vhdl-sema/tests/analysis_harness.h"

namespace vexa::sema::testing {
namespace {

// Analyses complete VHDL designs and expects no diagnostic from any of them. Each table row pairs
// a source text with the language version it needs. The parameterised test builds a new harness
// for that version, adds the text as one file of library work, and compares the rendered
// diagnostics with an empty list. Rows share no analysis state, so a design has to contain every
// entity it instantiates, placed before its use: counter comes before counter_top, which names
// work.counter(rtl) directly.
struct Design {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores, which is what GoogleTest accepts in a parameter name.
    const char* name;
    // Passed both to the harness and to the file added to it, so the two cannot disagree within a
    // row.
    VhdlVersion version;
    // Points at a string literal, which lives as long as the program, so copying a row copies just
    // the pointer.
    const char* text;
};

// The version of a row matters to its text. Fifo08 reads its own out ports full and empty and uses
// process (all), which VHDL-1993 rejects; GeneratesAndBlocks08 needs VHDL-2008 for else generate
// and case generate. Constants are derived from generics: DEPTH_LOG2 = 4 gives DEPTH = 16, so
// level runs from 0 to 16, and 50_000_000 / 115_200 gives 434 ticks, so tick runs from 0 to 433.
// In counter_top, k = 1 connects leds(15 downto 8).
const Design kDesigns[] = {
    {"Counter93", VhdlVersion::Vhdl1993, R"(
library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;

entity counter is
  generic (WIDTH : positive := 8);
  port (clk, rst_n, en, up : in std_logic;
        q : out std_logic_vector(WIDTH - 1 downto 0);
        at_max : out std_logic);
begin
  assert WIDTH <= 32 report "counter: WIDTH too large" severity failure;
end entity counter;

architecture rtl of counter is
  type state_t is (IDLE, COUNTING, HOLD);
  signal state : state_t;
  signal count, next_count : unsigned(WIDTH - 1 downto 0);
  constant MAX_VAL : unsigned(WIDTH - 1 downto 0) := (others => '1');
begin
  next_count <= count + 1 when up = '1' else count - 1;

  regs : process (clk, rst_n)
  begin
    if rst_n = '0' then
      count <= (others => '0');
      state <= IDLE;
    elsif clk'event and clk = '1' then
      case state is
        when IDLE => if en = '1' then state <= COUNTING; end if;
        when COUNTING =>
          count <= next_count;
          if en = '0' then state <= HOLD; end if;
        when HOLD => state <= IDLE;
      end case;
    end if;
  end process regs;

  q <= std_logic_vector(count);
  at_max <= '1' when count = MAX_VAL else '0';
end architecture rtl;

library ieee;
use ieee.std_logic_1164.all;

entity counter_top is
  port (clk, rst_n : in std_logic; leds : out std_logic_vector(15 downto 0));
end;

architecture structural of counter_top is
  component counter is
    generic (WIDTH : positive := 8);
    port (clk, rst_n, en, up : in std_logic;
          q : out std_logic_vector(WIDTH - 1 downto 0);
          at_max : out std_logic);
  end component;
  signal en : std_logic_vector(1 downto 0);
  signal max : std_logic_vector(1 downto 0);
begin
  en <= "11";
  gen : for k in 0 to 1 generate
    u : counter
      generic map (WIDTH => 8)
      port map (clk => clk, rst_n => rst_n, en => en(k), up => '1',
                q => leds(8 * k + 7 downto 8 * k), at_max => max(k));
  end generate gen;
  u_direct : entity work.counter(rtl)
    generic map (WIDTH => 4)
    port map (clk, rst_n, en(0), '0', open, open);
end architecture structural;
)"},
    {"Fifo08", VhdlVersion::Vhdl2008, R"(
library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;

entity fifo_sync is
  generic (DATA_W : positive := 8; DEPTH_LOG2 : positive := 4);
  port (clk, rst : in std_logic;
        wr_en, rd_en : in std_logic;
        wr_data : in std_logic_vector(DATA_W - 1 downto 0);
        rd_data : out std_logic_vector(DATA_W - 1 downto 0);
        full, empty : out std_logic;
        level : out natural range 0 to 2 ** DEPTH_LOG2);
end entity;

architecture rtl of fifo_sync is
  constant DEPTH : positive := 2 ** DEPTH_LOG2;
  type mem_t is array (0 to DEPTH - 1) of std_logic_vector(DATA_W - 1 downto 0);
  signal mem : mem_t;
  signal wr_ptr, rd_ptr : unsigned(DEPTH_LOG2 - 1 downto 0);
  signal count : natural range 0 to DEPTH;
begin
  full <= '1' when count = DEPTH else '0';
  empty <= '1' when count = 0 else '0';
  level <= count;

  process (all)
  begin
    if rising_edge(clk) then
      if rst = '1' then
        wr_ptr <= (others => '0');
        rd_ptr <= (others => '0');
        count <= 0;
      else
        if wr_en = '1' and full = '0' then
          mem(to_integer(wr_ptr)) <= wr_data;
          wr_ptr <= wr_ptr + 1;
        end if;
        if rd_en = '1' and empty = '0' then
          rd_data <= mem(to_integer(rd_ptr));
          rd_ptr <= rd_ptr + 1;
        end if;
        if (wr_en and not full) = '1' and (rd_en and not empty) = '0' then
          count <= count + 1;
        elsif (wr_en and not full) = '0' and (rd_en and not empty) = '1' then
          count <= count - 1;
        end if;
      end if;
    end if;
  end process;

  check : assert not (full = '1' and empty = '1') report "full and empty" severity error;
end architecture;
)"},
    {"Uart08", VhdlVersion::Vhdl2008, R"(
library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;

entity uart_tx is
  generic (CLK_HZ : positive := 50_000_000; BAUD : positive := 115_200);
  port (clk, rst_n, start : in std_logic;
        tx_byte : in std_logic_vector(7 downto 0);
        tx : out std_logic := '1';
        busy : buffer std_logic);
end entity;

architecture behavioral of uart_tx is
  constant TICKS_PER_BIT : natural := CLK_HZ / BAUD;
  type state_t is (IDLE, START_BIT, DATA, STOP_BIT);
  signal state : state_t := IDLE;
  signal tick : natural range 0 to TICKS_PER_BIT - 1;
  signal bit_index : natural range 0 to 7;
  signal shreg : std_logic_vector(7 downto 0);
begin
  busy <= '0' when state = IDLE else '1';

  fsm : process (clk, rst_n)
  begin
    if rst_n = '0' then
      state <= IDLE;
      tx <= '1';
      tick <= 0;
    elsif rising_edge(clk) then
      case state is
        when IDLE =>
          tx <= '1';
          if start = '1' and busy = '0' then
            shreg <= tx_byte;
            state <= START_BIT;
          end if;
        when START_BIT =>
          tx <= '0';
          if tick = TICKS_PER_BIT - 1 then
            tick <= 0;
            bit_index <= 0;
            state <= DATA;
          else
            tick <= tick + 1;
          end if;
        when DATA =>
          tx <= shreg(bit_index);
          if tick = TICKS_PER_BIT - 1 then
            tick <= 0;
            if bit_index = 7 then
              state <= STOP_BIT;
            else
              bit_index <= bit_index + 1;
            end if;
          else
            tick <= tick + 1;
          end if;
        when STOP_BIT =>
          tx <= '1';
          if tick = TICKS_PER_BIT - 1 then
            state <= IDLE;
          else
            tick <= tick + 1;
          end if;
      end case;
    end if;
  end process fsm;
end architecture;
)"},
    {"GeneratesAndBlocks08", VhdlVersion::Vhdl2008, R"(
library ieee;
use ieee.std_logic_1164.all;

entity pipeline is
  generic (STAGES : natural := 3; USE_REG : boolean := true; MODE : integer := 1);
  port (clk : in std_logic; d : in std_logic; q : out std_logic);
end;

architecture rtl of pipeline is
  signal taps : std_logic_vector(0 to STAGES);
begin
  taps(0) <= d;
  stage_gen : for i in 1 to STAGES generate
    signal r : std_logic;
  begin
    reg : if USE_REG generate
      process (clk) begin
        if rising_edge(clk) then r <= taps(i - 1); end if;
      end process;
    else generate
      r <= taps(i - 1);
    end generate reg;
    taps(i) <= r;
  end generate stage_gen;

  sel : case MODE generate
    when 0 => q <= taps(0);
    when others => q <= taps(STAGES);
  end generate sel;

  guarded_blk : block (clk = '1') is
    signal latch : std_logic;
  begin
    latch <= guarded d;
  end block;

  hdr : block is
    generic (N : natural);
    generic map (N => STAGES);
    port (o : out std_logic);
    port map (o => open);
  begin
    o <= '0';
  end block hdr;
end architecture;
)"},
};

// Empty because the harness needs the version from the parameter, which the test body reads before
// building it.
class RtlDesigns : public ::testing::TestWithParam<Design> {};

TEST_P(RtlDesigns, AnalyseWithoutDiagnostics) {
    const Design& d = GetParam();
    // Built anew for each row, so units named rtl or types named state_t in one design cannot meet
    // those of another.
    AnalysisHarness h(d.version);
    // EXPECT rather than ASSERT lets a failed analysis go on to the next line, where the
    // diagnostics that explain the failure are compared and shown.
    EXPECT_TRUE(h.add("design.vhd", d.text, "work", d.version));
    // The empty list is the whole expectation: a warning in the rendered output would count
    // against the design as much as an error.
    expect_lines(h.rendered(), {});
}

// The lambda replaces GoogleTest's default numbering with the row's name, giving for example
// Table/RtlDesigns.AnalyseWithoutDiagnostics/Fifo08. A new design needs just a new row in the
// table.
INSTANTIATE_TEST_SUITE_P(Table, RtlDesigns, ::testing::ValuesIn(kDesigns),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vexa::sema::testing
