-- Byte-array constants of an unconstrained subtype whose value is a whole parameter: each call
-- takes the value's bounds and length (slices of ascending and descending strings, bounds
-- other than 1, a null string), called from compiled and interpreted code.
entity unconstrained_locals is end entity;
architecture a of unconstrained_locals is
  function shout(val : string) return string is
    constant c : string := val;
    variable v : string(c'range) := c;
  begin
    for i in v'range loop
      if v(i) >= 'a' and v(i) <= 'z' then v(i) := character'val(character'pos(v(i)) - 32); end if;
    end loop;
    return v & integer'image(c'left) & integer'image(v'right);
  end function;
  function count(val : string; ch : character) return natural is
    constant c : string := val;
    variable k : natural := 0;
  begin
    for i in c'range loop
      if c(i) = ch then k := k + 1; end if;
    end loop;
    return k + c'left * 100 + c'length * 10000;
  end function;
  procedure acc(variable t : inout natural; s : string) is
  begin
    t := t + count(s, 'b') + shout(s)'length;
  end procedure;
begin
  process
    variable s : string(3 to 12) := "abcbebgbij";
    variable d : string(10 downto 1) := "bbcbebgbij";
    variable t : natural := 0;
  begin
    for i in 1 to 40 loop
      acc(t, s(3 to 3 + i mod 10));
      acc(t, d(10 downto 10 - i mod 7));
      acc(t, "");
    end loop;
    report integer'image(t) & " " & shout(s(4 to 8)) & " " & shout(d) & " " & shout("") & " " & integer'image(count(d(5 downto 2), 'b'));
    wait;
  end process;
end architecture;
