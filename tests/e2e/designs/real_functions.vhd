-- REAL parameters, locals and results of functions and REAL parameters of a procedure; `mode`
-- picks a call that fails: 1 a result outside its subtype, 2 a local outside its subtype, 3 a
-- zero divisor, 4 a conversion outside integer, 5 an overflow, 6 the root of a negative (the
-- math_real body's error; the run goes on), 7 an out parameter outside its subtype.
library ieee;
use ieee.math_real.all;
entity real_functions is
  generic (mode : natural := 0);
end entity;
architecture a of real_functions is
  subtype level_t is real range -1.0 to 1.0;
  function damp(x : real; k : natural) return level_t is
    variable v : real := x;
  begin
    for i in 1 to k loop
      v := v * 0.5;
    end loop;
    return v;
  end function;
  function held(x : real) return real is
    variable l : level_t := 0.0;
  begin
    l := x;
    return l + 1.0;
  end function;
  function poly(x : real) return real is
    constant c0 : real := 1.5;
    variable r : real;
  begin
    r := c0 + x * (2.0 - x / 4.0) + x ** 2;
    if r < 0.0 then
      return -r;
    elsif r = 0.0 then
      return 1.0e-3;
    end if;
    return r;
  end function;
  function steps(x : real) return integer is
  begin
    return integer(x / 0.25);
  end function;
  function per(a, b : real) return real is
  begin
    return a / b;
  end function;
  function dist(x, y : real) return real is
  begin
    return sqrt(x * x + y * y) + floor(x) - ceil(y);
  end function;
  procedure blend(x : real; acc : inout real; part : out level_t) is
  begin
    part := x / 100.0;
    acc := acc * 0.999 + part;
  end procedure;
  procedure tally(x, lo, hi : real; n : inout natural) is
  begin
    if x >= lo and x < hi then
      n := n + 1;
    end if;
  end procedure;
begin
  p : process
    variable acc : real := 0.0;
    variable n : natural := 0;
    variable k : integer := 0;
    variable mix, part : real := 0.0;
  begin
    for i in 0 to 499 loop
      acc := acc + damp(real(i mod 9) / 10.0, i mod 4) + poly(real(i mod 13) - 6.0);
      k := k + steps(held(real(i mod 11) / 11.0));
      tally(per(real(i), 7.0), 10.0, 40.0, n);
      acc := acc + dist(real(i mod 5) - 2.5, 1.25);
      blend(real(i mod 50), mix, part);
    end loop;
    report "acc " & real'image(acc) & " k " & integer'image(k) & " n " & integer'image(n) & " mix " & real'image(mix);
    case mode is
      when 1 => acc := damp(3.0, 1);
      when 2 => acc := held(-1.5);
      when 3 => acc := per(1.0, 0.0);
      when 4 => k := steps(1.0e20);
      when 5 => acc := per(1.0e308, 0.01);
      when 6 => acc := dist(-1.0, 0.0) + sqrt(-2.0 + acc * 0.0);
      when 7 => blend(250.0, mix, part);
      when others => null;
    end case;
    report "end " & real'image(acc);
    wait;
  end process;
end architecture;
