-- Clocked processes that drive slices at package-constant bounds from package constants, from
-- whole ports over part of their actual and from slices and concatenations of such ports;
-- instances share their code while their windows lie at different offsets (targets at generics).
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

-- Record signals, elements of an array of records at a run-time index and fields driven from
-- package record constants.
library ieee; use ieee.std_logic_1164.all;
package bus_pk is
  type bus_req_t is record
    addr : std_ulogic_vector(31 downto 0);
    data : std_ulogic_vector(7 downto 0);
    stb, rw : std_ulogic;
  end record;
  constant req_terminate_c : bus_req_t := (addr => x"DEADBEEF", data => x"5A", stb => '0', rw => 'H');
  type int_rec is record a, b : integer; c : boolean; end record;
  constant ir_c : int_rec := (7, -3, true);
  type req_arr is array (0 to 3) of bus_req_t;
end;
library ieee; use ieee.std_logic_1164.all; use work.bus_pk.all;
entity rct is end;
architecture a of rct is
  signal clk : std_ulogic := '0';
  signal req : bus_req_t;
  signal reqs : req_arr;
  signal ir : int_rec;
  signal sel : natural range 0 to 3 := 0;
begin
  clk <= not clk after 5 ns when now < 100 ns;
  process (clk) begin
    if rising_edge(clk) then
      if sel = 2 then req <= req_terminate_c; ir <= ir_c;
      else req <= (addr => x"00000001", data => x"01", stb => '1', rw => '0'); ir <= (1, 2, false); end if;
      reqs(sel) <= req_terminate_c;
      reqs((sel + 1) mod 4).stb <= '1';
      sel <= (sel + 1) mod 4;
    end if;
  end process;
  process (clk) begin
    if falling_edge(clk) then
      report to_hstring(req.addr) & to_hstring(req.data) & std_ulogic'image(req.rw) & integer'image(ir.a) & boolean'image(ir.c)
             & to_hstring(reqs(0).addr) & std_ulogic'image(reqs(1).stb) & to_hstring(reqs(3).data);
    end if;
  end process;
end;

-- Targets at generate-parameter and generic positions: a barrel shifter whose levels differ in
-- slice lengths, byte loops that share one unit, slices at architecture-constant bounds, ports
-- driven over part of their actual at generic bounds and null slices that code turns off.
library ieee; use ieee.std_logic_1164.all; use ieee.numeric_std.all;
entity trimcnt is
  generic (W : natural range 0 to 64; BASE : std_ulogic_vector(31 downto 0) := x"00000000");
  port (clk, oe : in std_ulogic; q : out std_ulogic_vector(63 downto 0));
end;
architecture a of trimcnt is
  signal count : std_ulogic_vector(63 downto 0) := (others => '0');
  constant step_c : std_ulogic_vector(7 downto 0) := x"3c";
  signal pc : std_ulogic_vector(31 downto 0) := (others => '0');
begin
  process (clk) begin
    if rising_edge(clk) then
      count <= std_ulogic_vector(unsigned(count) + 3);
      if count(3 downto 2) = "11" then pc <= BASE(31 downto 2) & "00";
      else pc <= std_ulogic_vector(unsigned(pc) + unsigned(step_c(5 downto 2) & BASE(1 downto 0))); end if;
    end if;
  end process;
  process (clk) begin
    if falling_edge(clk) and W > 32 then report to_hstring(pc); end if;
  end process;
  trim: process (oe, count) begin
    q <= (others => '0');
    if oe = '1' and W > 0 then
      q(W-1 downto 0) <= count(W-1 downto 0);
    end if;
    if W > 60 then
      q(W-61 downto 0) <= (others => '1');
    end if;
  end process;
end;
library ieee; use ieee.std_logic_1164.all; use ieee.numeric_std.all;
entity shf is
  generic (G : natural := 2);
  port (a : in std_ulogic_vector(31 downto 0); sh : in std_ulogic_vector(4 downto 0);
        q : out std_ulogic_vector(31 downto 0); r : out std_ulogic_vector(31 downto 0));
end;
architecture a of shf is
  type lvl_t is array (0 to 5) of std_ulogic_vector(31 downto 0);
  signal lvl : lvl_t;
  type res_t is array (0 to 3) of std_ulogic_vector(31 downto 0);
  signal res, pr : res_t;
  constant lsb_c : natural := G + 1;
begin
  lvl(0) <= a;
  levels: for i in 0 to 4 generate
    lvl(i+1)(31 downto 32-2**i) <= (others => a(31)) when sh(i) = '1' else lvl(i)(31 downto 32-2**i);
    lvl(i+1)(31-2**i downto 0)  <= lvl(i)(31 downto 2**i) when sh(i) = '1' else lvl(i)(31-2**i downto 0);
  end generate;
  q <= lvl(5);
  bytes: for i in 0 to 3 generate
    res(1)(i*8+7 downto i*8) <= a((32-i*8)-1 downto 32-(i+1)*8);
    res(2)(i*8+7 downto i*8) <= (others => a(i*8));
  end generate;
  procs: for i in 0 to 3 generate
    process (a) begin
      pr(i)(31 downto lsb_c) <= a(31 downto lsb_c);
      pr(i)(lsb_c-1 downto 0) <= (others => '1');
      res(3)(i*8+7 downto i*8) <= (not a(i*8+3 downto i*8)) & a(i*8+7 downto i*8+4);
      res(0)(i*8+a'right+7 downto i*8+a'right) <= a(i*8+7 downto i*8) xor pr(i)(i*8+7 downto i*8);
    end process;
  end generate;
  r <= res(0) xor res(1) xor res(2) xor res(3) xor pr(1) xor pr(3);
end;
-- Slices at the bounds of record fields and elements of signals ('left, 'length).
library ieee; use ieee.std_logic_1164.all; use ieee.numeric_std.all;
entity att is
  port (clk : in std_ulogic; din : in std_ulogic; p : in std_ulogic_vector(5 downto 0));
end;
architecture a of att is
  type sreg_t is record
    mant : std_ulogic_vector(9 downto 0);
    up   : std_ulogic_vector(0 to 4);
    n    : natural range 0 to 15;
  end record;
  signal sreg : sreg_t := ((others => '0'), (others => '1'), 0);
  type arr_t is array (0 to 2) of std_ulogic_vector(3 downto 0);
  signal ar : arr_t := (others => x"0");
  signal sh : std_ulogic_vector(7 downto 0) := x"01";
  signal k : natural range 0 to 4 := 0;
begin
  process (clk) begin
    if rising_edge(clk) then
      k <= (k + 1) mod 5;
      sreg.mant <= sreg.mant(sreg.mant'left - 1 downto 0) & din;
      sreg.up <= '0' & sreg.up(sreg.up'left to sreg.up'right - 1);
      sreg.n <= sreg.mant'length - sreg.n mod 7;
      ar(1) <= ar(1)(ar(1)'left - 1 downto 0) & sh(sh'left);
      sh <= sh(sh'left - 1 downto 0) & sh(sh'left);
      if k > 1 then sh(k + 3 downto k) <= sreg.mant(1 downto 0) & din & sh(7); end if;
      ar(2)(p'high - 3 downto p'low) <= p(p'high - 3 downto p'low) xor ar(1)(3 downto 1);
    end if;
  end process;
  process (clk) begin
    if falling_edge(clk) then
      report to_hstring(sreg.mant) & " " & to_string(sreg.up) & " " & integer'image(sreg.n) & " " & to_hstring(ar(1))
             & " " & to_hstring(ar(2)) & " " & to_hstring(sh);
    end if;
  end process;
end;
library ieee; use ieee.std_logic_1164.all; use ieee.numeric_std.all;
entity gtb is end;
architecture a of gtb is
  signal clk, oe : std_ulogic := '0';
  signal a : std_ulogic_vector(31 downto 0) := x"80000001";
  signal sh : std_ulogic_vector(4 downto 0) := "00000";
  signal q, r, q2, r2 : std_ulogic_vector(31 downto 0);
  type cnts is array (0 to 3) of std_ulogic_vector(63 downto 0);
  signal c : cnts;
begin
  clk <= not clk after 5 ns when now < 160 ns;
  oe <= '1' after 23 ns, '0' after 77 ns, '1' after 101 ns;
  process (clk) begin
    if rising_edge(clk) then
      a <= std_ulogic_vector(unsigned(a) + x"01234567");
      sh <= std_ulogic_vector(unsigned(sh) + 3);
    end if;
  end process;
  u1 : entity work.shf generic map (2) port map (a, sh, q, r);
  u2 : entity work.shf generic map (5) port map (a, sh, q2, r2);
  k0 : entity work.trimcnt generic map (12) port map (clk, oe, c(0));
  k1 : entity work.trimcnt generic map (40) port map (clk, oe, c(1));
  k2 : entity work.trimcnt generic map (0) port map (clk, oe, c(2));
  k3 : entity work.trimcnt generic map (62, x"f0000003") port map (clk, oe, c(3));
  ua : entity work.att port map (clk, oe, a(6 downto 1));
  process (clk) begin
    if falling_edge(clk) then
      report to_hstring(q) & " " & to_hstring(r) & " " & to_hstring(q2) & " " & to_hstring(r2) & " "
        & to_hstring(c(0)) & " " & to_hstring(c(1)) & " " & to_hstring(c(2)) & " " & to_hstring(c(3));
    end if;
  end process;
end;

entity jit_rtl_port_windows is end;
architecture a of jit_rtl_port_windows is
begin
  t1 : entity work.pkt;
  t2 : entity work.win;
  t3 : entity work.wsl;
  t4 : entity work.dct;
  t5 : entity work.rct;
  t6 : entity work.gtb;
end;
