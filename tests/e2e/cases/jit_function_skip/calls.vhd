library ieee;
use ieee.std_logic_1164.all, ieee.numeric_std.all;
entity calls is end entity;
architecture a of calls is
  function fact(n : natural) return natural is
  begin
    if n = 0 then return 1; end if;
    return n * fact(n - 1);
  end function;
  procedure split(x : in integer; q, r : out integer) is
  begin q := x / 10; r := x mod 10; end procedure;
  type counter_t is protected procedure inc; impure function get return natural; end protected;
  type counter_t is protected body
    variable c : natural := 0;
    procedure inc is begin c := c + 1; end procedure;
    impure function get return natural is begin return c; end function;
  end protected body;
  shared variable cnt : counter_t;
begin
  p: process
    variable q, r : integer;
    variable u : unsigned(7 downto 0);
    variable v : std_logic_vector(3 downto 0) := "1010";
  begin
    report "5! = " & integer'image(fact(5));
    split(47, q, r);
    report "q=" & integer'image(q) & " r=" & integer'image(r);
    u := to_unsigned(200, 8) + 100;
    v := not v;
    report "u=" & integer'image(to_integer(u)) & " v(0)=" & std_logic'image(v(0))
      & " len=" & integer'image(v'length);
    cnt.inc; cnt.inc;
    report "count=" & integer'image(cnt.get);
    wait;
  end process;
end architecture;
