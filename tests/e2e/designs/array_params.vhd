-- Procedures and functions over integer and REAL arrays of one and two dimensions: matrices
-- filled and multiplied, vectors sorted in place, means and variances. `mode` makes one of
-- them fail: an index or a length outside its range, an element outside its subtype.
entity array_params is
  generic (mode : natural := 0);
end entity;

architecture a of array_params is
  type grid_t is array (0 to 3, 0 to 3) of integer;
  type ivec is array (natural range <>) of integer;
  type nvec is array (natural range <>) of natural;
  type rgrid is array (1 to 3, 1 to 3) of real;
  subtype ivec4 is ivec(0 to 3);
  subtype unit_t is real range 0.0 to 1.0;
  type uvec is array (natural range <>) of unit_t;

  procedure fill(m : out grid_t; g : integer) is
  begin
    for i in m'range(1) loop
      for j in m'range(2) loop
        m(i, j) := (i * 4 + j) * g - 7;
      end loop;
    end loop;
  end procedure;

  procedure mul(a, b : in grid_t; c : out grid_t; at : integer) is
    variable s : integer;
  begin
    for i in 0 to 3 loop
      for j in 0 to 3 loop
        s := 0;
        for k in 0 to 3 loop
          s := s + a(i, k) * b(k, (j + at) mod 5);
        end loop;
        c(i, j) := s;
      end loop;
    end loop;
  end procedure;

  procedure sort(v : inout ivec; last : integer) is
    variable t : integer;
  begin
    for i in v'range loop
      for j in v'low to last - 1 loop
        if v(j) > v(j + 1) then
          t := v(j);
          v(j) := v(j + 1);
          v(j + 1) := t;
        end if;
      end loop;
    end loop;
  end procedure;

  procedure shift(v : inout nvec; d : integer) is
  begin
    for i in v'range loop
      v(i) := v(i) + d;
    end loop;
  end procedure;

  procedure swap4(v : inout ivec4) is
    variable t : integer;
  begin
    for i in 0 to 1 loop
      t := v(i);
      v(i) := v(3 - i);
      v(3 - i) := t;
    end loop;
  end procedure;

  -- Called with one variable twice: each write is seen through the other parameter.
  procedure fold(a : in ivec; c : inout ivec) is
  begin
    for i in c'range loop
      c(i) := c(i) + a(a'low);
    end loop;
  end procedure;

  procedure both(x : inout ivec; y : inout ivec) is
  begin
    x(x'low) := x(x'low) + 5;
    y(y'low) := y(y'low) + x(x'low);
  end procedure;

  function mean(v : real_vector) return real is
    variable s : real := 0.0;
  begin
    for i in v'range loop
      s := s + v(i);
    end loop;
    return s / real(v'length);
  end function;

  function trace(m : rgrid) return real is
    variable s : real := 0.0;
  begin
    for i in 1 to 3 loop
      s := s + m(i, i);
    end loop;
    return s;
  end function;

  procedure scale(m : inout rgrid; f : real) is
  begin
    for i in m'low to m'high loop
      for j in m'low(2) to m'length(2) loop
        m(i, j) := m(i, j) * f + real(i - j);
      end loop;
    end loop;
  end procedure;

  procedure spread(v : in real_vector; w : out uvec; at : integer) is
    variable lo, hi : real;
  begin
    lo := v(v'left);
    hi := v(v'left);
    for i in v'range loop
      if v(i) < lo then lo := v(i); end if;
      if v(i) > hi then hi := v(i); end if;
    end loop;
    for i in v'range loop
      w(i + at) := (v(i) - lo) / (hi - lo) * 1.25 ** at;
    end loop;
  end procedure;

  function clamp(x, lo, hi : real) return real is
  begin
    if x < lo then
      return lo;
    elsif x > hi then
      return hi;
    end if;
    return x;
  end function;

  function level(v : real_vector; i : integer) return integer is
  begin
    return integer(clamp(v(i), 2.0, 9.0) * 10.0);
  end function;

  function levels(v : real_vector) return integer is
    variable n : integer := 0;
  begin
    for i in v'range loop
      n := n + level(v, i);
    end loop;
    return n;
  end function;

  function half(x : unit_t) return real is
  begin
    return x / 2.0;
  end function;

  function halves(v : real_vector) return real is
    variable s : real := 0.0;
  begin
    for i in v'range loop
      s := s + half(v(i) / 16.0);
    end loop;
    return s + mean(v);
  end function;

  procedure variance(v : in real_vector; m : out real; var : out real) is
    variable s : real := 0.0;
  begin
    m := mean(v);
    for i in v'range loop
      s := s + (v(i) - m) ** 2;
    end loop;
    var := s / real(v'length);
  end procedure;

begin
  p : process
    variable a, b, c : grid_t;
    variable v : ivec(0 to 7) := (5, 3, 9, 1, 7, 2, 8, 0);
    variable n : nvec(1 to 4) := (4, 3, 2, 1);
    variable r : real_vector(1 to 5) := (1.0, 2.0, 4.0, 8.0, 16.0);
    variable u : uvec(1 to 5);
    variable q : rgrid := ((1.0, 2.0, 3.0), (4.0, 5.0, 6.0), (7.0, 8.0, 9.0));
    variable mu, var, tr, avg : real := 0.0;
    variable acc, lv : integer := 0;
    variable w : ivec(0 to 5) := (1, 2, 3, 4, 5, 6);
    variable hv : real := 0.0;
  begin
    for k in 1 to 300 loop
      fill(a, k mod 7);
      fill(b, 2);
      mul(a, b, c, 0);
      acc := (acc + c(3, 3) + c(0, 1)) mod 100000;
      v(k mod 8) := (k * 37) mod 101;
      sort(v, v'high);
      shift(n, 1);
      swap4(v(2 to 5));
      variance(r, mu, var);
      avg := avg + mean(r);
      scale(q, 0.5);
      tr := tr + trace(q);
      spread(r, u, 0);
      lv := lv + levels(r);
      fold(w, w);
      both(w, w);
      fold(w(0 to 3), w(2 to 5));
      both(w(1 to 2), w(2 to 3));
      for i in w'range loop
        w(i) := w(i) mod 1000;
      end loop;
      hv := hv + halves(r);
    end loop;
    report "acc " & integer'image(acc) & " c " & integer'image(c(1, 2)) & " v " & integer'image(v(0)) &
      integer'image(v(7)) & " n " & integer'image(n(1)) & integer'image(n(4));
    report "mu " & real'image(mu) & " var " & real'image(var) & " avg " & real'image(avg) & " tr " &
      real'image(tr) & " q " & real'image(q(3, 1)) & " u " & real'image(u(3));
    report "levels " & integer'image(lv) & " halves " & real'image(hv) & " w " & integer'image(w(0)) &
      integer'image(w(2)) & integer'image(w(5));
    case mode is
      when 1 => mul(a, b, c, 1);            -- b(k, 4): an index outside 0 to 3
      when 2 => sort(v, v'high + 1);        -- v(8)
      when 3 => shift(n, -1000);             -- an element below natural'low
      when 4 => spread(r, u, 1);            -- w(6), then 1.25 outside unit_t
      when 5 => swap4(v(1 to 5));           -- five elements for four
      when 6 => report real'image(mean(r(1 to 0)));  -- 0.0 / 0.0
      when 7 => fill(a, integer'high);      -- an overflow
      when 8 =>                             -- half(1.125): outside unit_t
        r(2) := 18.0;
        report real'image(halves(r));
      when others => null;
    end case;
    report "end " & integer'image(acc);
    wait;
  end process;
end architecture;
