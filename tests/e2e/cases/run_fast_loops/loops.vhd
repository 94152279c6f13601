entity loops is end entity;
architecture a of loops is
  type int_array is array (natural range <>) of integer;
  type color is (red, green, blue, white);
  subtype small is integer range -5 to 5;

  function first_over(a : int_array; limit : integer) return integer is
  begin
    for i in a'range loop
      if a(i) > limit then return i; end if;
    end loop;
    return -1;
  end function;

  procedure fill(variable a : inout int_array; step : integer) is
  begin
    for i in a'range loop
      a(i) := i * step;
    end loop;
  end procedure;

  procedure total(variable a : in int_array; variable t : out integer) is
    variable acc : integer := 0;
  begin
    for i in a'low to a'high loop
      acc := acc + a(i);
    end loop;
    t := acc;
  end procedure;

  shared variable pkg_like : int_array(1 to 4) := (10, 20, 30, 40);
begin
  p: process
    variable v : int_array(0 to 9) := (others => 0);
    variable d : int_array(9 downto 0) := (others => 0);
    variable n, m, t : integer := 0;
    variable c : color := red;
    variable b : boolean := false;
    variable x : small := 0;
    alias w : int_array(1 to 10) is v;
  begin
    -- elsif/else, next and exit of this loop, null
    for i in 0 to 9 loop
      if i mod 3 = 0 then v(i) := i;
      elsif i mod 3 = 1 then v(i) := -i;
      else null;
      end if;
      next when i = 4;
      d(i) := v(i) + 100;
      exit when i = 8;
    end loop;
    for i in 0 to 9 loop n := n + v(i) * (i + 1); end loop;
    report "n=" & integer'image(n) & " d(8)=" & integer'image(d(8)) & " d(4)=" & integer'image(d(4)) & " d(9)=" & integer'image(d(9));
    -- downto, attributes, alias elements, enumeration and boolean targets
    m := 0;
    for i in d'range loop
      m := m * 2 + d'length - d'left + d'low + w(i + 1) mod 5;
      b := b or w(i + 1) < 0;
    end loop;
    for k in 0 to 3 loop
      if color'pos(c) < 3 then c := color'val(color'pos(c) + 1); end if;
    end loop;
    report "m=" & integer'image(m) & " b=" & boolean'image(b) & " c=" & color'image(c);
    -- an exit of the enclosing loop inside the body, a nested loop in the body
    outer: for i in 1 to 5 loop
      for j in 1 to 5 loop
        t := t + i * j;
        exit outer when t > 40;
      end loop;
    end loop;
    report "t=" & integer'image(t);
    -- function with a return inside the fast body, procedures over parameters
    fill(v, 3);
    total(v, n);
    report "first_over=" & integer'image(first_over(v, 10)) & " none=" & integer'image(first_over(v, 100)) & " total=" & integer'image(n);
    total(pkg_like, n);
    report "shared total=" & integer'image(n);
    -- a wait as the third statement: the first two run fast, then the ordinary code
    n := 0;
    for i in 1 to 3 loop
      n := n + i;
      x := x - 1;
      wait for 1 ns;
    end loop;
    report "after waits n=" & integer'image(n) & " x=" & integer'image(x);
    -- an empty range and a one-value range
    for i in 5 to 4 loop n := 1000; end loop;
    for i in 7 downto 7 loop n := n + i; end loop;
    report "ranges n=" & integer'image(n);
    wait;
  end process;
end architecture;
