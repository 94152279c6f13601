-- Byte-array locals handed to the interpreter where the compiled function deoptimises: a
-- string past the scratch area and a descending bit_vector; an index error after one.
entity open_local_deopts is
  generic (which : natural := 0);
end entity;
architecture a of open_local_deopts is
  function pad(val : string; width : natural) return natural is
    variable r : string(1 to width) := (others => '.');
    variable k : natural := 0;
    variable bits : bit_vector(width downto 1) := (others => '1');
  begin
    if width >= val'length then
      r(1 to val'length) := val;
    end if;
    bits(1) := '0';
    if width mod 140 = 0 then
      -- 'value of 'image: the interpreter goes on from here
      k := integer'value(integer'image(width)) + val'length;
    end if;
    for i in r'range loop
      if r(i) = 'a' then k := k + 100; end if;
    end loop;
    for i in bits'range loop
      if bits(i) = '1' then k := k + 1000; end if;
    end loop;
    if val'length = 3 then
      return k + character'pos(r(width + 1));
    end if;
    return k + r'length;
  end function;
begin
  process
    variable t : natural := 0;
  begin
    for i in 1 to 9 loop
      if which = 1 and i = 5 then
        t := t + pad("abc", i * 70);
      end if;
      t := t + pad("ab", i * 70);
    end loop;
    report integer'image(t);
    wait;
  end process;
end architecture;
