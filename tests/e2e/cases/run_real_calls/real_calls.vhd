library ieee;
use ieee.math_real.all;

entity real_calls is
  generic (mode : integer := 0);
end entity;

architecture a of real_calls is
  type seed_pair is array (1 to 2) of integer;
  type rand_t is protected
    procedure set_seed(a, b : integer);
    impure function rand_real(lo, hi : real) return real;
    procedure draw(lo : in real; hi : in real; x : out real; k : inout integer);
  end protected;
  type rand_t is protected body
    variable seed : seed_pair := (1, 7);
    procedure set_seed(a, b : integer) is
    begin
      seed(1) := a;
      seed(2) := b;
    end procedure;
    impure function rand_real(lo, hi : real) return real is
      variable u : real;
    begin
      uniform(seed(1), seed(2), u);
      return lo + u * (hi - lo);
    end function;
    procedure draw(lo : in real; hi : in real; x : out real; k : inout integer) is
      variable u : real;
    begin
      uniform(seed(1), seed(2), u);
      x := lo + u * (hi - lo);
      k := k + 1;
    end procedure;
  end protected body;
  shared variable rv : rand_t;
  subtype gain_t is real range 0.0 to 8.0;

  procedure scale(x : in real; k : in integer; y : out real) is
  begin
    y := x * real(k);
  end procedure;

  procedure accum(acc : inout real; n : inout integer; step : in real := 0.25) is
  begin
    acc := acc + step;
    n := n + 1;
  end procedure;

  procedure gain(x : in real; g : out gain_t) is
  begin
    g := x / 4.0;
  end procedure;

  procedure pass(x : in real; y : out real) is
  begin
    y := x;
  end procedure;

  procedure limited(x : in gain_t; y : out real) is
  begin
    y := x + 1.0;
  end procedure;

  procedure draw(s1, s2 : inout positive; lo, hi : in real; r : out real) is
    variable u : real;
  begin
    uniform(s1, s2, u);
    r := lo + u * (hi - lo);
  end procedure;

  procedure many(k : in integer; acc : inout real; n : inout integer) is
    variable t : real;
  begin
    for i in 1 to k loop
      scale(acc, 3, t);
      accum(acc, n, t * 0.001);
      gain(real(i mod 30), t);
      acc := acc - t;
    end loop;
  end procedure;

  procedure pause(x : in real; y : out real) is
  begin
    wait for 1 ns;
    y := x * 2.0;
  end procedure;
begin
  p : process
    variable s1 : positive := 17;
    variable s2 : positive := 4242;
    variable u, acc, t, g, z : real := 0.0;
    variable n : integer := 0;
    variable gg : gain_t := 1.0;
    variable sum : real := 0.0;
  begin
    for i in 1 to 2000 loop
      uniform(s1, s2, u);
      sum := sum + u;
      scale(u, i, t);
      accum(acc, n);
      accum(acc, n, t);
      draw(s1, s2, -1.0, 1.0, z);
      sum := sum + z;
      gain(u * 20.0, g);
      sum := sum + g;
    end loop;
    rv.set_seed(5, 77);
    for i in 1 to 500 loop
      sum := sum + rv.rand_real(-2.0, 3.0);
      rv.draw(0.0, real(i), z, n);
      sum := sum + z;
    end loop;
    report "sum " & real'image(sum) & " acc " & real'image(acc) & " n " & integer'image(n) & " s " & integer'image(s1) & " " & integer'image(s2);
    pass(-0.0, t);
    report "neg zero " & real'image(t) & " " & real'image(1.0 / (t - 1.0));
    pass(real'high, t);
    report "high " & real'image(t);
    pass(real'low, t);
    report "low " & real'image(t);
    pass(4.9406564584124654e-324, t);
    report "denormal " & real'image(t) & " " & boolean'image(t > 0.0);
    pass(2.2250738585072009e-308, t);
    report "sub " & real'image(t);
    many(500, t, n);
    report "many " & real'image(t) & " " & integer'image(n);
    pause(1.5, t);
    report "paused " & real'image(t);
    if mode = 1 then
      gain(40.0, g);
      report "unreached " & real'image(g);
    elsif mode = 2 then
      limited(u * 20.0 + 9.0, t);
      report "unreached " & real'image(t);
    elsif mode = 3 then
      pass(u * 20.0 + 9.0, gg);
      report "unreached " & real'image(gg);
    end if;
    wait;
  end process;
end architecture;
