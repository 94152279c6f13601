-- Functions whose locals are sized by a call of another function, that alias their
-- parameters with normalized ranges, return from inside loops, pass conversions and the
-- results of other calls as arguments and assert. mode selects an error to end with.
library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;

entity function_shapes is
  generic (mode : natural := 0);
end entity;

architecture test of function_shapes is
  function wider (l, r : integer) return integer is
  begin
    if l > r then
      return l;
    end if;
    return r;
  end function;

  -- Bounds and direction of v as one number.
  function shape (v : std_ulogic_vector) return integer is
    variable d : integer := 0;
  begin
    if v'ascending then
      d := 1;
    end if;
    return v'left * 10000 + v'right * 10 + d;
  end function;

  -- Zero extension to n elements, n-1 downto 0.
  function ext (v : std_ulogic_vector; n : natural) return std_ulogic_vector is
    alias xv : std_ulogic_vector(v'length - 1 downto 0) is v;
    variable r : std_ulogic_vector(n - 1 downto 0) := (others => '0');
  begin
    for i in 0 to v'length - 1 loop
      if i < n then
        r(i) := xv(i);
      end if;
    end loop;
    return r;
  end function;

  -- The elements as given, 1 to v'length.
  function up (v : std_ulogic_vector) return std_ulogic_vector is
    alias xv : std_ulogic_vector(1 to v'length) is v;
  begin
    return xv;
  end function;

  -- 0/1 copy, or all 'X' at the first other element (left of the loop).
  function strict (v : std_ulogic_vector) return std_ulogic_vector is
    alias xv : std_ulogic_vector(v'length - 1 downto 0) is v;
    variable r : std_ulogic_vector(v'length - 1 downto 0);
  begin
    for i in r'range loop
      case xv(i) is
        when '0' | 'L' => r(i) := '0';
        when '1' | 'H' => r(i) := '1';
        when others =>
          return ext("", v'length) or (v'length - 1 downto 0 => 'X');
      end case;
    end loop;
    return r;
  end function;

  -- Elements of l and r that differ, both extended to the longer length.
  function differ (l, r : std_ulogic_vector) return natural is
    constant size : natural := wider(l'length, r'length);
    variable xl, xr : std_ulogic_vector(size - 1 downto 0);
    variable n : natural := 0;
  begin
    xl := ext(strict(l), size);
    xr := ext(strict(r), size);
    for i in xl'range loop
      if xl(i) /= xr(i) then
        n := n + 1;
      end if;
    end loop;
    return n;
  end function;

  -- Asserts that v holds no metavalue, at severity level; the count of '1's.
  function ones (v : std_ulogic_vector; level : severity_level) return natural is
    alias xv : std_ulogic_vector(v'length - 1 downto 0) is v;
    variable n : natural := 0;
  begin
    for i in xv'range loop
      assert xv(i) = '0' or xv(i) = '1'
        report "ones: element " & integer'image(i) & " of " & to_string(v) & " is " & std_ulogic'image(xv(i))
        severity level;
      if xv(i) = '1' then
        n := n + 1;
      end if;
    end loop;
    return n;
  end function;

  -- Element k of v counted from the right, 0 upwards.
  function pick (v : std_ulogic_vector; k : natural) return std_ulogic is
    alias xv : std_ulogic_vector(v'length - 1 downto 0) is v;
  begin
    return xv(k);
  end function;

  -- v extended to n elements, into a local of the length of w.
  function fit (v, w : std_ulogic_vector; n : natural) return natural is
    variable x : std_ulogic_vector(w'length - 1 downto 0);
  begin
    x := ext(v, n);
    return shape(x);
  end function;

  type vec_list is array (natural range <>) of std_ulogic_vector(7 downto 0);
  constant vs : vec_list := ("00010110", "0101XX01", "11110000", "1H0L1010", "00U00001");
begin
  process
    variable u : unsigned(11 downto 4) := "10010110";
    variable a : std_ulogic_vector(1 to 5) := "10110";
    variable total : integer := 0;
  begin
    for i in vs'range loop
      for j in vs'range loop
        report "differ " & integer'image(i) & " " & integer'image(j) & " "
               & integer'image(differ(vs(i), vs(j)(7 downto 2 + j mod 3)));
      end loop;
      report "strict " & to_string(strict(vs(i))) & " ones " & integer'image(ones(strict(vs(i)), note))
             & " shapes " & integer'image(shape(ext(vs(i), 3 + i))) & " " & integer'image(shape(up(vs(i))))
             & " " & integer'image(shape(strict(up(vs(i)))));
    end loop;
    report "ones " & integer'image(ones(vs(1), warning)) & " " & integer'image(ones(vs(4), note));
    report "converted " & integer'image(shape(std_ulogic_vector(u))) & " "
           & integer'image(shape(std_ulogic_vector(u(9 downto 6)))) & " " & integer'image(shape(a))
           & " " & integer'image(ones(std_ulogic_vector(u), error));
    for k in 0 to 3 loop
      total := total + differ(ext(a, 4 + k), std_ulogic_vector(u)) + fit(a, vs(k), 8);
    end loop;
    report "total " & integer'image(total);
    case mode is
      when 1 => report "ones " & integer'image(ones(vs(2) & "0X", failure));
      when 2 => report "pick " & std_ulogic'image(pick(a, 5));
      when 3 => report "fit " & integer'image(fit(a, vs(0), 6));
      when others => null;
    end case;
    wait;
  end process;
end architecture;
