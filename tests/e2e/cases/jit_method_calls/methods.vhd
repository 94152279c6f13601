-- Methods of protected objects and impure functions called from compiled processes: a
-- scoreboard-like type with scalar and vector fields, methods of scalar and vector parameters, a method
-- reading `now`, a method calling another of its object, two shared objects used by two
-- processes and a process's own object (`which` 1: a field assigned out of its range after
-- another field was changed: the change is made once, the value reported shows it).
library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;
entity methods is
  generic (which : natural := 0);
end entity;
architecture a of methods is
  type board_t is protected
    impure function push(v : integer) return integer;
    impure function push_bits(v : std_ulogic_vector) return natural;
    impure function push_word(v : std_ulogic_vector) return integer;
    impure function stamp return integer;
    impure function seen return natural;
    impure function over(limit : integer) return boolean;
    impure function clip(v : integer) return integer;
    procedure clear;
    impure function ones return natural;
    procedure set_mask(v : std_ulogic_vector);
  end protected;
  type board_t is protected body
    variable count : natural := 0;
    variable total : integer := 0;
    variable ones : natural := 0;
    variable small : integer range 0 to 100 := 0;
    variable last : time := 0 ns;
    variable mask : std_ulogic_vector(7 downto 0) := x"A5";
    impure function push(v : integer) return integer is
    begin
      count := count + 1;
      total := (total + v) mod 1000;
      return total;
    end function;
    impure function push_bits(v : std_ulogic_vector) return natural is
    begin
      count := count + 1;
      for i in v'range loop
        if v(i) = '1' then
          ones := ones + 1;
        end if;
      end loop;
      return ones;
    end function;
    impure function push_word(v : std_ulogic_vector) return integer is
    begin
      count := count + 1;
      total := (total + to_integer(unsigned(v))) mod 1000;
      return total;
    end function;
    impure function stamp return integer is
    begin
      last := now;
      return last / 1 ns;
    end function;
    impure function seen return natural is
    begin
      return count;
    end function;
    impure function over(limit : integer) return boolean is
    begin
      return push(1) > limit;
    end function;
    impure function clip(v : integer) return integer is
    begin
      count := count + 1;
      small := count * 4 + v;
      return small;
    end function;
    procedure clear is
    begin
      total := 0;
    end procedure;
    impure function ones return natural is
      variable n : natural := 0;
    begin
      for i in mask'range loop
        if mask(i) = '1' then
          n := n + 1;
        end if;
      end loop;
      return n * 10 + count;
    end function;
    procedure set_mask(v : std_ulogic_vector) is
    begin
      mask := v;
    end procedure;
  end protected body;
  shared variable sa : board_t;
  shared variable sb : board_t;
  signal clk : bit := '0';
  impure function ticks return integer is
  begin
    return now / 1 ns;
  end function;
begin
  clk <= not clk after 5 ns when now < 100 ns;

  p1: process (clk)
    variable x, y, z, t, s, k, c : integer := 0;
    variable own : board_t;
  begin
    if clk = '1' then
      x := sa.push(3);
      y := sb.push(x + 2);
      z := own.push(7);
      t := own.seen;
      if sa.over(12) then
        y := y + 1;
      end if;
      s := sa.stamp;
      k := ticks;
      c := sb.seen;
      if which = 1 and c > 8 then
        z := sb.clip(10);
      end if;
      report "p1 " & integer'image(x) & " " & integer'image(y) & " " & integer'image(z) & " " &
        integer'image(t) & " " & integer'image(s) & " " & integer'image(k);
    else
      c := sa.seen;
      if c mod 4 = 0 then
        sb.clear;
      end if;
      sb.set_mask(std_ulogic_vector(to_unsigned(c * 7, 8)));
    end if;
  end process;

  p2: process (clk)
    variable n, m, a, b, o : integer := 0;
  begin
    if clk = '1' then
      n := sa.push(n);
      m := sb.push(1);
      a := sa.seen;
      b := sb.seen;
      o := sb.ones;
      report "p2 " & integer'image(n) & " " & integer'image(m) & " " & integer'image(a) & " " &
        integer'image(b) & " " & integer'image(o);
    end if;
  end process;

  -- Vector parameters: the methods run in the interpreter's calls.
  p3: process (clk)
    variable w : std_ulogic_vector(7 downto 0) := x"35";
    variable u, v : integer := 0;
  begin
    if clk = '0' then
      u := sa.push_bits(w);
      v := sb.push_word(w);
      w := w(6 downto 0) & w(7);
      report "p3 " & integer'image(u) & " " & integer'image(v);
    end if;
  end process;
end architecture;
