-- User functions returning byte arrays, called from clocked processes: results of static
-- lengths 0, 1, 8, 33 and 592 (a local in the byte arena), `to` and `downto` results,
-- strings, numeric_std results, results driven straight to a signal and passed to another
-- call, arguments sliced at generate parameters, and calls whose lengths the call site does
-- not fix (left to the interpreter).
library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;

package byte_results_pkg is
  function replicate(d : std_ulogic; n : natural) return std_ulogic_vector;
  function nibble(vec : std_ulogic_vector(31 downto 0); sel : std_ulogic_vector(3 downto 0)) return std_ulogic_vector;
end package;

package body byte_results_pkg is
  function replicate(d : std_ulogic; n : natural) return std_ulogic_vector is
    variable v : std_ulogic_vector(n-1 downto 0);
  begin
    v := (others => d);
    return v;
  end function;

  function nibble(vec : std_ulogic_vector(31 downto 0); sel : std_ulogic_vector(3 downto 0)) return std_ulogic_vector is
    variable res_v : std_ulogic_vector(3 downto 0);
  begin
    if sel(3) /= '0' then
      res_v := (others => '0');
    else
      case sel(2 downto 0) is
        when "000"  => res_v := vec(3 downto 0);
        when "001"  => res_v := vec(7 downto 4);
        when "010"  => res_v := vec(11 downto 8);
        when "011"  => res_v := vec(15 downto 12);
        when "100"  => res_v := vec(19 downto 16);
        when "101"  => res_v := vec(23 downto 20);
        when "110"  => res_v := vec(27 downto 24);
        when others => res_v := vec(31 downto 28);
      end case;
    end if;
    return res_v;
  end function;
end package body;

library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;
use work.byte_results_pkg.all;

entity byte_results is
end entity;

architecture rtl of byte_results is
  function ascending(b : bit) return bit_vector is
    variable v : bit_vector(1 to 8);
  begin
    v := (others => b);
    v(2 to 3) := "01";
    return v;
  end function;
  function hex(d : std_ulogic_vector(3 downto 0)) return string is
    variable s : string(1 to 2);
  begin
    s := (others => '.');
    case d is
      when "0000" => s(2) := '0';
      when "0001" => s(2) := '1';
      when "1010" => s := "0A";
      when others => s := "??";
    end case;
    return s;
  end function;
  function bump(u : unsigned(7 downto 0)) return unsigned is
    variable r : unsigned(7 downto 0);
  begin
    r := u + 3;
    return r;
  end function;
  function flip(d : std_ulogic_vector) return std_ulogic_vector is
    variable r : std_ulogic_vector(d'length - 1 downto 0);
  begin
    for i in 0 to d'length - 1 loop
      r((d'length - 1) - i) := d(d'low + i);
    end loop;
    return r;
  end function;
  function rev(d : std_ulogic_vector(7 downto 0)) return std_ulogic_vector is
    variable r : std_ulogic_vector(7 downto 0);
  begin
    for i in 0 to 7 loop
      r(7 - i) := d(i);
    end loop;
    return r;
  end function;

  signal clk : std_ulogic := '0';
  signal x : std_ulogic := '0';
  signal cnt : unsigned(7 downto 0) := x"00";
  signal n : natural := 2;
  signal s8 : std_ulogic_vector(7 downto 0) := x"00";
  signal w32, v32 : std_ulogic_vector(31 downto 0) := (others => '0');
  signal w33 : std_ulogic_vector(32 downto 0) := (others => '0');
  signal w1 : std_ulogic_vector(0 downto 0) := "0";
  signal nib : std_ulogic_vector(3 downto 0) := x"0";
  signal asc : bit_vector(1 to 8);
  signal str : string(1 to 2) := "  ";
  signal bumped : unsigned(7 downto 0) := x"00";
  signal rv : std_ulogic_vector(7 downto 0) := x"00";
  signal dyn : std_ulogic_vector(5 downto 0) := (others => '0');
  signal flipped : std_ulogic_vector(31 downto 0) := (others => '0');
  signal wide : std_ulogic_vector(599 downto 0) := (others => '0');
begin
  -- An unconstrained argument sliced at a generate parameter's bounds, into a target there.
  bytes: for i in 0 to 3 generate
    flipped(i*8+7 downto i*8) <= flip(w32(i*8+7 downto i*8));
  end generate;

  clk <= not clk after 5 ns when now < 300 ns;

  regs: process(clk)
  begin
    if rising_edge(clk) then
      cnt <= cnt + 1;
      x <= cnt(1);
      s8 <= std_ulogic_vector(cnt);
      w32 <= replicate(x, 24) & s8;
      v32 <= replicate(not x, 8) & s8 & replicate(x, 0) & replicate('1', 16);
      w33 <= replicate(cnt(0), 33);
      w1 <= replicate(x, 1);
      nib <= nibble(w32, std_ulogic_vector(cnt(3 downto 0)));
      asc <= ascending(to_bit(x));
      str <= hex(std_ulogic_vector(cnt(3 downto 0)));
      bumped <= bump(cnt);
      rv <= rev(replicate(x, 4) & s8(3 downto 0));
      n <= (n + 1) mod 5;
      dyn <= replicate(x, n) & replicate(not x, 6 - n);
      wide <= replicate(not x, 592) & s8;
    end if;
  end process;

  show: process(clk)
  begin
    if falling_edge(clk) then
      report to_string(w32) & " " & to_string(v32) & " " & to_string(w33(32 downto 30)) & " " &
             to_string(w1) & " " & to_string(nib) & " " & to_string(asc) & " " & str & " " &
             to_string(bumped) & " " & to_string(rv) & " " & to_string(dyn) & " " & to_string(flipped) & " " &
             to_string(wide(599 downto 598)) & to_string(wide(299 downto 290)) & to_string(wide(1 downto 0));
    end if;
  end process;
end architecture;
