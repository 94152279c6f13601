library ieee;
use ieee.math_real.all;

package rand_cover_pkg is
  type seed_pair is array (1 to 2) of integer;
  type seed_rec is record
    s1, s2 : integer;
  end record;
  type weight_rec is record
    w : real;
  end record;
  type bin_id is record
    id : integer;
  end record;
  function scale(a : real; lo, hi : integer) return integer;
  function blend(a, b : real; w : weight_rec) return real;

  type randomizer is protected
    procedure set_seed(s : seed_rec);
    impure function get_seed return seed_rec;
    impure function uniform return real;
    impure function rand_int(lo, hi : integer) return integer;
    impure function rand_real(lo, hi : real) return real;
    impure function draws return integer;
  end protected;

  type cover_bins is protected
    procedure icover(v : integer);
    impure function count(b : bin_id) return integer;
    impure function covered(goal : integer) return boolean;
    impure function percent(goal : integer) return real;
    impure function least return integer;
  end protected;
end package;

package body rand_cover_pkg is
  function scale(a : real; lo, hi : integer) return integer is
    variable span : real;
    variable rlo : real;
  begin
    rlo := real(lo) - 0.5;
    span := real(hi) + 0.5 - rlo;
    return integer(round(a * span + rlo));
  end function;

  function blend(a, b : real; w : weight_rec) return real is
  begin
    return a * w.w + b * (1.0 - w.w);
  end function;

  type randomizer is protected body
    variable seed : seed_pair := (1, 7);
    variable n : integer := 0;
    variable last : real := 0.0;

    procedure set_seed(s : seed_rec) is
    begin
      seed(1) := s.s1;
      seed(2) := s.s2;
    end procedure;

    impure function get_seed return seed_rec is
    begin
      return (s1 => seed(1), s2 => seed(2));
    end function;

    impure function uniform return real is
      variable r : real;
    begin
      ieee.math_real.uniform(seed(seed'left), seed(seed'right), r);
      return r;
    end function;

    impure function rand_int(lo, hi : integer) return integer is
    begin
      return scale(uniform, lo, hi);
    end function;

    impure function rand_real(lo, hi : real) return real is
      variable r : real;
    begin
      r := uniform;
      n := n + 1;
      return r * (hi - lo) + lo;
    end function;

    impure function draws return integer is
    begin
      return n;
    end function;
  end protected body;

  type cover_bins is protected body
    type count_array is array (0 to 15) of integer;
    variable counts : count_array := (others => 0);
    variable total : integer := 0;

    procedure icover(v : integer) is
    begin
      if v >= 0 and v <= 15 then
        counts(v) := counts(v) + 1;
      end if;
      total := total + 1;
    end procedure;

    impure function count(b : bin_id) return integer is
    begin
      return counts(b.id);
    end function;

    impure function covered(goal : integer) return boolean is
    begin
      for i in counts'range loop
        if counts(i) < goal then
          return false;
        end if;
      end loop;
      return true;
    end function;

    impure function percent(goal : integer) return real is
      variable hit : real := 0.0;
    begin
      for i in counts'range loop
        if counts(i) >= goal then
          hit := hit + 1.0;
        end if;
      end loop;
      return 100.0 * hit / real(counts'length);
    end function;

    impure function least return integer is
      variable m : integer := integer'high;
      variable at : integer := 0;
    begin
      for i in counts'range loop
        if counts(i) < m then
          m := counts(i);
          at := i;
        end if;
      end loop;
      return at;
    end function;
  end protected body;
end package body;

use work.rand_cover_pkg.all;

entity rand_cover is
end entity;

architecture sim of rand_cover is
  shared variable rv : randomizer;
  shared variable bins : cover_bins;
  shared variable rv2 : randomizer;
  shared variable bins2 : cover_bins;
begin
  -- Interpreted: it keeps a REAL local.
  process
    variable v, sum : integer := 0;
    variable x, acc : real := 0.0;
    variable s : seed_rec;
  begin
    rv.set_seed((s1 => 17, s2 => 4242));
    for i in 1 to 4000 loop
      v := rv.rand_int(0, 15);
      bins.icover(v);
      sum := sum + v;
      x := rv.rand_real(-1.0, 1.0);
      acc := acc + blend(x, 0.25, (w => 0.75));
      if i mod 1000 = 0 then
        report "draw " & integer'image(i) & " v=" & integer'image(v) & " sum=" & integer'image(sum) &
               " least=" & integer'image(bins.least) & " pct=" & real'image(bins.percent(250)) &
               " acc=" & real'image(acc);
      end if;
    end loop;
    s := rv.get_seed;
    report "seed " & integer'image(s.s1) & " " & integer'image(s.s2) & " draws " & integer'image(rv.draws) &
           " covered " & boolean'image(bins.covered(200)) & " bin3 " & integer'image(bins.count((id => 3)));
    wait;
  end process;

  -- Compiled: integers only.
  process
    variable v, sum : integer := 0;
  begin
    rv2.set_seed((s1 => 99, s2 => 12345));
    for i in 1 to 3000 loop
      v := rv2.rand_int(0, 15);
      bins2.icover(v);
      sum := sum + v * i;
      if i mod 1000 = 0 then
        report "compiled draw " & integer'image(i) & " v=" & integer'image(v) & " sum=" & integer'image(sum) &
               " least=" & integer'image(bins2.least) & " bin7 " & integer'image(bins2.count((id => 7)));
      end if;
    end loop;
    wait;
  end process;
end architecture;
