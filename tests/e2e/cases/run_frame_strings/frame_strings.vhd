-- String helpers with byte-array locals whose length each call computes, called from a
-- process the JIT leaves to the interpreter (its case skips it) and then from compiled code:
-- padding, upper case, reversal of a descending bit_vector, slices of bounds other than 1,
-- lengths 0, 1 and 600, and errors inside the helpers.
entity frame_strings is
  generic (which : natural := 0);
end entity;

architecture a of frame_strings is
  type side is (left, right);
  type lens is array (natural range <>) of natural;
  constant ls : lens := (0, 1, 7, 3, 600, 2, 0, 5);

  function fill(c : character; n : natural) return string is
    variable r : string(1 to n) := (others => c);
  begin
    return r;
  end function;

  function justify(val : string; width : natural; s : side) return string is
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

  function bounds(val : string) return string is
  begin
    return integer'image(val'left) & "," & integer'image(val'right);
  end function;

  function flip(val : bit_vector) return bit_vector is
    variable r : bit_vector(val'length - 1 downto 0);
    variable k : natural := 0;
  begin
    for i in val'range loop
      r(k) := val(i);
      k := k + 1;
    end loop;
    return r;
  end function;

  function image(v : bit_vector) return string is
    variable r : string(1 to v'length);
    variable k : natural := 1;
  begin
    for i in v'range loop
      if v(i) = '1' then
        r(k) := '1';
      else
        r(k) := '0';
      end if;
      k := k + 1;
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

  function put(val : string; width : natural) return string is
    variable r : string(1 to width) := (others => '.');
  begin
    r(1 to val'length) := val;
    return r;
  end function;
begin
  caller : process
    variable t : natural := 0;
    variable s : string(3 to 12) := "abcdefghij";
    variable bv : bit_vector(9 downto 0) := "1101000110";
    variable d : string(10 downto 1) := "qrstuvwxyz";
  begin
    for rep in 1 to 3 loop
      for i in ls'range loop
        if ls(i) < 20 then
          report "[" & justify("abc", ls(i), right) & "] [" & justify("xy", ls(i), left) & "] ["
            & fill('*', ls(i)) & "] " & upper(s(3 to 3 + ls(i) mod 8)) & " " & bounds(upper(s(4 to 4 + ls(i) mod 5)))
            & " " & image(flip(bv(ls(i) mod 10 downto 0))) & " " & bounds(upper(d(9 downto 9 - ls(i) mod 6)));
        else
          t := t + justify("abc", ls(i), right)'length + fill('x', ls(i))'length + upper(fill('q', ls(i)))'length;
        end if;
      end loop;
    end loop;
    report "total " & integer'image(t) & " " & pick(5, 5) & pick(1, 1) & " " & part(6, 2, 4) & "|"
      & part(3, 1, 3) & "|" & part(2, 5, 4) & "|" & put("ab", 4) & "|" & put("", 0) & "|";
    if which = 1 then
      report "pick " & pick(5, 6);
    elsif which = 2 then
      report "part " & part(4, 3, 5);
    elsif which = 3 then
      report "put " & put("abc", 2);
    end if;
    report "done";
    wait;
  end process;

  -- The same helpers from compiled code (their direct forms), after the calls above.
  compiled : process
    variable t : natural := 0;
  begin
    wait for 1 ns;
    for rep in 1 to 40 loop
      for i in ls'range loop
        t := t + justify("abc", ls(i), right)'length + upper(fill('a', ls(i) mod 9))'length;
      end loop;
    end loop;
    report "compiled " & integer'image(t) & " " & justify("abc", 6, left) & "|" & upper("xYz") & "|";
    wait;
  end process;
end architecture;
