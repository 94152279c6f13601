-- Clocked processes that drive slices at package-constant bounds from package constants, from
-- whole ports over part of their actual and from slices and concatenations of such ports;
-- instances share their code while their windows lie at different offsets.
library ieee; use ieee.std_logic_1164.all;
package pk is
  constant lsb_c : natural := 2;
  constant msb_c : natural := 6;
  constant op_c  : std_ulogic_vector(4 downto 0) := "10110";
  constant zero_c : std_ulogic_vector(31 downto 0) := (others => '0');
end;
library ieee; use ieee.std_logic_1164.all; use ieee.numeric_std.all;
use work.pk.all;
entity pkt is end;
architecture a of pkt is
  signal clk : std_ulogic := '0';
  signal instr : std_ulogic_vector(31 downto 0) := (others => '0');
  signal n : unsigned(7 downto 0) := (others => '0');
  signal hit : std_ulogic := '0';
begin
  clk <= not clk after 5 ns when now < 120 ns;
  process (clk) begin
    if rising_edge(clk) then
      n <= n + 1;
      instr(msb_c downto lsb_c) <= op_c;
      instr(7 + msb_c downto 7 + lsb_c) <= std_ulogic_vector(n(4 downto 0));
      if n(1) = '1' then instr(31 downto 16) <= zero_c(15 downto 0); else instr(31 downto 16) <= x"abcd"; end if;
      if instr(msb_c downto lsb_c) = op_c then hit <= '1'; else hit <= '0'; end if;
    end if;
  end process;
  process (clk) begin
    if falling_edge(clk) then report to_hstring(instr) & " " & std_ulogic'image(hit); end if;
  end process;
end;

library ieee; use ieee.std_logic_1164.all; use ieee.numeric_std.all;
entity cnt is
  port (clk, we : in std_ulogic; data_i : in std_ulogic_vector(31 downto 0);
        q : out std_ulogic_vector(63 downto 0));
end;
architecture a of cnt is
  signal count : std_ulogic_vector(63 downto 0) := (others => '0');
begin
  process (clk) begin
    if rising_edge(clk) then
      if we = '1' then count(31 downto 0) <= data_i;
      else count(31 downto 0) <= std_ulogic_vector(unsigned(count(31 downto 0)) + 1); end if;
      count(63 downto 32) <= data_i;
    end if;
  end process;
  q <= count;
end;
library ieee; use ieee.std_logic_1164.all;
entity win is end;
architecture a of win is
  signal clk, we : std_ulogic := '0';
  signal bus64 : std_ulogic_vector(63 downto 0) := x"0123456789abcdef";
  signal q : std_ulogic_vector(63 downto 0);
begin
  clk <= not clk after 5 ns when now < 200 ns;
  we <= '1' after 42 ns, '0' after 52 ns;
  bus64 <= x"fedcba9876543210" after 100 ns;
  u : entity work.cnt port map (clk, we, bus64(47 downto 16), q);
  process (clk) begin
    if falling_edge(clk) then report to_hstring(q); end if;
  end process;
end;

library ieee; use ieee.std_logic_1164.all;
entity dec is
  port (clk : in std_ulogic; instr_i : in std_ulogic_vector(15 downto 0); up_i : in std_ulogic_vector(0 to 7);
        q : out std_ulogic_vector(31 downto 0));
end;
architecture a of dec is
  signal d : std_ulogic_vector(31 downto 0) := (others => '0');
begin
  process (clk) begin
    if rising_edge(clk) then
      d(4 downto 0) <= "01" & instr_i(9 downto 7);
      d(12 downto 5) <= instr_i(15 downto 12) & instr_i(3 downto 0);
      d(20 downto 13) <= up_i(4 to 7) & up_i(0 to 3);
      d(21) <= up_i(2);
    end if;
  end process;
  q <= d;
end;
library ieee; use ieee.std_logic_1164.all; use ieee.numeric_std.all;
entity wsl is end;
architecture a of wsl is
  signal clk : std_ulogic := '0';
  signal bus32 : std_ulogic_vector(31 downto 0) := x"00000000";
  signal q, q2 : std_ulogic_vector(31 downto 0);
begin
  clk <= not clk after 5 ns when now < 150 ns;
  process (clk) begin if falling_edge(clk) then bus32 <= std_ulogic_vector(unsigned(bus32) + x"01234567"); end if; end process;
  u : entity work.dec port map (clk, bus32(31 downto 16), bus32(7 downto 0), q);
  u2 : entity work.dec port map (clk, bus32(23 downto 8), bus32(15 downto 8), q2);
  process (clk) begin
    if falling_edge(clk) then report to_hstring(q) & " " & to_hstring(q2); end if;
  end process;
end;

-- A decompressor: cases over slices of a port, concatenations of its slices.
library ieee; use ieee.std_logic_1164.all;
entity dcm is
  port (instr_i : in std_ulogic_vector(15 downto 0); instr_o : out std_ulogic_vector(31 downto 0));
end;
architecture a of dcm is
  constant ci_rd_3_lsb_c   : natural :=  2;
  constant ci_rd_3_msb_c   : natural :=  4;
  signal decoded : std_ulogic_vector(31 downto 0);
begin
  decompressor: process(instr_i)
  begin
    decoded <= x"00000003";
    case instr_i(1 downto 0) is
      when "00" =>
        decoded(11 downto 7) <= "01" & instr_i(ci_rd_3_msb_c downto ci_rd_3_lsb_c);
        decoded(31 downto 20) <= "00" & instr_i(10 downto 7) & instr_i(12 downto 11) & instr_i(5) & instr_i(6) & "00";
      when "01" =>
        case instr_i(15 downto 8) is
          when x"00" | x"ff" => decoded(19 downto 12) <= instr_i(15 downto 8);
          when x"10" => decoded(19 downto 12) <= x"5a";
          when others => decoded(19 downto 12) <= not instr_i(15 downto 8);
        end case;
      when others =>
        decoded(6 downto 0) <= "0110011";
    end case;
  end process;
  instr_o <= decoded;
end;
library ieee; use ieee.std_logic_1164.all; use ieee.numeric_std.all;
entity dct is end;
architecture a of dct is
  signal i16 : std_ulogic_vector(15 downto 0) := x"0000";
  signal o : std_ulogic_vector(31 downto 0);
begin
  process begin
    for k in 0 to 40 loop i16 <= std_ulogic_vector(to_unsigned((k * 4099) mod 65536, 16)); wait for 10 ns; report to_hstring(o); end loop;
    wait;
  end process;
  u : entity work.dcm port map (i16, o);
  u2 : entity work.dcm port map (i16(15 downto 8) & i16(7 downto 0), open);
end;

entity jit_rtl_port_windows is end;
architecture a of jit_rtl_port_windows is
begin
  t1 : entity work.pkt;
  t2 : entity work.win;
  t3 : entity work.wsl;
  t4 : entity work.dct;
end;
