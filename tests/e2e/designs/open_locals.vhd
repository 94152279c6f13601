-- Byte-array locals whose length each call computes: strings padded, cut and raised to upper
-- case at several widths (0, 1, 7, 600), a descending bit_vector, and errors inside the callee.
use std.textio.all;

entity open_locals is
  generic (which : natural := 0);
end entity;

architecture a of open_locals is
  type side is (left, right);
  type lens is array (natural range <>) of natural;
  constant ls : lens := (0, 1, 7, 3, 600, 2, 0, 5);

  function fill(c : character; n : natural) return string is
    variable r : string(1 to n) := (others => c);
  begin
    return r;
  end function;

  function just(val : string; width : natural; s : side) return string is
    constant len : natural := val'length;
    constant norm : string(1 to len) := val;
    variable r : string(1 to width) := (others => ' ');
  begin
    if len >= width then
      return norm;
    end if;
    if s = left then
      r(1 to len) := norm;
    else
      r(width - len + 1 to width) := norm;
    end if;
    return r;
  end function;

  function upper(val : string) return string is
    variable v : string(val'range) := val;
  begin
    for i in val'range loop
      if v(i) >= 'a' and v(i) <= 'z' then
        v(i) := character'val(character'pos(v(i)) - 32);
      end if;
    end loop;
    return v;
  end function;

  function marks(n : natural) return bit_vector is
    variable r : bit_vector(n - 1 downto 0);
  begin
    for i in r'range loop
      if i mod 3 = 0 then
        r(i) := '1';
      end if;
    end loop;
    return r;
  end function;

  function pick(n : natural; k : integer) return character is
    variable r : string(1 to n) := (others => 'p');
  begin
    return r(k);
  end function;

  function part(n : natural; i, j : natural) return string is
    variable r : string(1 to n) := (others => 's');
  begin
    return r(i to j);
  end function;

  procedure show(variable l : inout line; n : natural) is
  begin
    write(l, "[" & fill('*', n) & "] [");
    write(l, just("abc", n, right) & "] [");
    write(l, just("xy", n, left) & "] ");
  end procedure;

  procedure shout(variable l : inout line; s : string) is
  begin
    write(l, upper(s));
  end procedure;

  procedure bits(variable l : inout line; n : natural) is
    variable v : bit_vector(n - 1 downto 0) := marks(n);
  begin
    for i in v'range loop
      if v(i) = '1' then
        write(l, 'i');
      else
        write(l, 'o');
      end if;
    end loop;
  end procedure;

  procedure parts(variable l : inout line; n, i, j : natural) is
  begin
    write(l, part(n, i, j) & "|");
  end procedure;
begin
  process
    variable l : line;
    variable t : natural := 0;
  begin
    for rep in 1 to 3 loop
      for i in ls'range loop
        show(l, ls(i));
        shout(l, "ab" & integer'image(ls(i)) & "cd");
        bits(l, ls(i));
        t := t + l'length;
        if ls(i) < 20 then
          report l.all;
        end if;
        deallocate(l);
      end loop;
    end loop;
    report "total " & integer'image(t) & " " & pick(5, 5) & pick(1, 1);
    parts(l, 6, 2, 4);
    parts(l, 3, 1, 3);
    parts(l, 2, 5, 4);
    report l.all;
    if which = 1 then
      report "pick " & pick(5, 6);
    elsif which = 2 then
      parts(l, 4, 3, 5);
    end if;
    report "done";
    wait;
  end process;
end architecture;
