library ieee;
use ieee.std_logic_1164.all;

package shapes is
  subtype unit_real is real range 0.0 to 1.0;
  subtype down_real is real range 1.0 downto -1.0;
  subtype same_real is unit_real;
  type words is array (natural range <>) of bit_vector;
  type pair is record
    a : bit_vector;
    n : integer;
  end record;
  subtype fixed_pair is pair(a(0 to 2));
  type pairs is array (natural range <>) of pair;
  type level is (off, low, mid, high);
  subtype active is level range low to high;
  type int_arr is array (natural range <>) of integer;
  type real_arr is array (natural range <>) of real;
end package;

library ieee;
use ieee.std_logic_1164.all;
use work.shapes.all;

entity tb is
end entity;

architecture sim of tb is
  function sized(n : positive) return words is
    subtype w is words(0 to 1)(n - 1 downto 0);
    variable m : w;
  begin
    m(1)(0) := '1';
    return m;
  end function;

  function clip(n : natural; x : integer) return integer is
    subtype lim is integer range 0 to n;
    variable v : lim;
  begin
    if x <= n then
      v := x;
    end if;
    return v;
  end function;

  function fitted(n : natural) return pairs is
    subtype ps is pairs(1 to 2)(a(n downto 1));
    variable p : ps;
  begin
    p(2).a(1) := '1';
    p(2).n := n;
    return p;
  end function;
begin
  process
    variable u : unit_real;
    variable d : down_real;
    variable s : same_real;
    variable fp : fixed_pair;
    variable m : words(0 to 1)(2 downto 0);
    variable lv : active;
    variable ia : int_arr(0 to 2) := (1, 2, 3);
    variable ra : real_arr(0 to 2);
    variable empty : real_arr(1 to 0);
    variable ul : std_ulogic_vector(3 downto 0) := "1H0L";
    variable total : integer := 0;
    variable sz : words(0 to 1)(4 downto 0);
    variable fps : pairs(1 to 2)(a(3 downto 1));
  begin
    report "defaults: u=" & real'image(u) & " d=" & real'image(d) &
           " s=" & real'image(s);
    report "fixed pair: " & to_string(fp.a) & " len=" & integer'image(fp.a'length) &
           " n=" & integer'image(fp.n);
    report "words: " & to_string(m(0)) & " " & integer'image(m(1)'left);
    sz := sized(5);
    report "sized: " & to_string(sz(1)) & " " & integer'image(sz(0)'length);
    for i in 0 to 30 loop
      total := total + clip(i mod 11, i mod 13);
    end loop;
    report "clip total=" & integer'image(total);
    fps := fitted(3);
    report "fitted: " & to_string(fps(2).a) & " n=" & integer'image(fps(2).n) &
           " left=" & integer'image(fps(1).a'left);
    report "active default=" & level'image(lv);
    ra := (real(ia(0)), 2.6, real(ia(2)));
    report "converted: " & real'image(ra(0)) & " " & integer'image(integer(ra(1))) & " " &
           integer'image(integer(-ra(1)));
    report "min empty=" & real'image(minimum(empty)) & " max empty=" & real'image(maximum(empty));
    report "match=" & std_ulogic'image(ul ?= "1100") & " " & std_ulogic'image(ul(3) ?/= '0');
    report "to_string real=" & to_string(0.25, "%6.3f");
    d := -0.75;
    u := 0.5;
    report "assigned: " & real'image(d) & " " & real'image(u);
    u := 1.5;
    report "not reached";
    wait;
  end process;
end architecture;
