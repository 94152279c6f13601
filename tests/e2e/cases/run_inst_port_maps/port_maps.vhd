library ieee;
use ieee.std_logic_1164.all, ieee.numeric_std.all;
package kinds is
  type pair is record
    a : integer;
    b : std_logic_vector(3 downto 0);
  end record;
  type small is range 0 to 1000;
  function to_int(v : std_logic_vector) return integer;
  function to_vec(i : integer) return std_logic_vector;
end package;
package body kinds is
  function to_int(v : std_logic_vector) return integer is
  begin
    return to_integer(unsigned(v));
  end function;
  function to_vec(i : integer) return std_logic_vector is
  begin
    return std_logic_vector(to_unsigned(i, 8));
  end function;
end package body;

library ieee;
use ieee.std_logic_1164.all;
entity inc is
  port (i : in integer := 42; o : out integer := 0);
end entity;
architecture rtl of inc is begin o <= i + 1; end architecture;

library ieee;
use ieee.std_logic_1164.all;
use work.kinds.all;
entity parts is
  port (p : in pair; v : in std_logic_vector(7 downto 0); q : out pair; w : out std_logic_vector(7 downto 0));
end entity;
architecture rtl of parts is
begin
  q <= (a => p.a + 1, b => not p.b);
  w <= v(3 downto 0) & v(7 downto 4);
end architecture;

library ieee;
use ieee.std_logic_1164.all;
entity bounds is
  port (d : in std_logic_vector; o : out integer);
end entity;
architecture rtl of bounds is
begin
  o <= d'length * 10000 + d'left * 100 + d'right;
end architecture;

library ieee;
use ieee.std_logic_1164.all, ieee.numeric_std.all;
use work.kinds.all;
entity top is end entity;
architecture a of top is
  signal n : integer := 5;
  signal r : real := 2.0;
  signal byte : std_logic_vector(7 downto 0) := x"21";
  signal open_o, expr_o, const_o, fconv_o, tconv_o : integer;
  signal vec_o : std_logic_vector(7 downto 0);
  signal small_o : small;
  signal pa : integer := 7;
  signal pb : std_logic_vector(3 downto 0) := "0011";
  signal hi, lo : std_logic_vector(3 downto 0) := "1100";
  signal qa : integer;
  signal qb, wh, wl : std_logic_vector(3 downto 0);
  signal wide : std_logic_vector(11 downto 0);
  signal b1, b2 : integer;
begin
  u_open: entity work.inc port map (i => open, o => open_o);
  u_open_out: entity work.inc port map (i => n, o => open);
  u_expr: entity work.inc port map (i => n * 2, o => expr_o);
  u_const: entity work.inc port map (i => 3 * 4, o => const_o);
  u_fconv: entity work.inc port map (i => to_int(byte), o => fconv_o);
  u_tconv: entity work.inc port map (i => integer(r), o => tconv_o);
  u_fout: entity work.inc port map (i => n, to_vec(o) => vec_o);
  u_tout: entity work.inc port map (i => n, small(o) => small_o);
  u_parts: entity work.parts port map (
    p.a => pa, p.b => pb,
    v(7 downto 4) => hi, v(3 downto 0) => lo,
    q.a => qa, q.b => qb,
    w(7 downto 4) => wh, w(3 downto 0) => wl);
  u_slice: entity work.bounds port map (d => wide(10 downto 3), o => b1);
  u_literal: entity work.bounds port map (d => "101", o => b2);
  check: process
  begin
    wait for 1 ns;
    report "open " & integer'image(open_o) & ", expression " & integer'image(expr_o) &
           ", constant " & integer'image(const_o);
    report "conversions " & integer'image(fconv_o) & " " & integer'image(tconv_o) & " " &
           to_string(vec_o) & " " & small'image(small_o);
    report "parts " & integer'image(qa) & " " & to_string(qb) & " " & to_string(wh) & " " &
           to_string(wl);
    report "bounds " & integer'image(b1) & " " & integer'image(b2);
    n <= 10;
    r <= 3.6;
    byte <= x"FF";
    pa <= 100;
    pb <= "1010";
    lo <= "0001";
    wait for 1 ns;
    report "expression " & integer'image(expr_o) & ", conversions " & integer'image(fconv_o) &
           " " & integer'image(tconv_o) & " " & to_string(vec_o) & " " & small'image(small_o);
    report "parts " & integer'image(qa) & " " & to_string(qb) & " " & to_string(wh) & " " &
           to_string(wl);
    wait;
  end process;
end architecture;
