-- A local whose range constraint, bounded by the parameter's length, lies inside INTEGER but not
-- inside its type mark NATURAL: the declaration fails, compiled or interpreted.
entity range_mark is end entity;
architecture a of range_mark is
  function ones(input : bit_vector) return natural is
    variable cnt : natural range -1 to input'length - 1 := -1;
  begin
    for i in input'range loop
      if input(i) = '1' then cnt := cnt + 1; end if;
    end loop;
    return cnt + 1;
  end function;
begin
  p: process
    variable v : bit_vector(7 downto 0) := "00100110";
  begin
    for k in 0 to 3 loop
      report integer'image(ones(v));
      v := v rol 1;
    end loop;
    wait;
  end process;
end architecture;
