-- A vector local of 2**31-1 elements whose initial value has another length, passed to a
-- function: the declaration fails on the length at once, compiled or interpreted, without
-- building an argument of that length to compile the function for.
entity huge_arg is end entity;
architecture a of huge_arg is
  function ones(v : bit_vector) return natural is
    variable n : natural := 0;
  begin
    for i in v'range loop
      if v(i) = '1' then n := n + 1; end if;
    end loop;
    return n;
  end function;
begin
  p: process
    variable x : bit_vector(1 to 2147483647) := "1011";
  begin
    report integer'image(ones(x));
    wait;
  end process;
end architecture;
