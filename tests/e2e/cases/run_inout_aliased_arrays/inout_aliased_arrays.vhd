-- A procedure's inout byte array whose variable is passed again by value: the interpreter passes
-- both by reference, so the second sees each change the first makes (the compiled call took a
-- copy for the inout one before).
package aliased_arrays_pkg is
  procedure p(variable s : inout bit_vector(0 to 3); t : bit_vector(0 to 3); variable n : out integer);
end package;
package body aliased_arrays_pkg is
  procedure p(variable s : inout bit_vector(0 to 3); t : bit_vector(0 to 3); variable n : out integer) is
  begin
    s(0) := not s(0);
    if t(0) = '1' then
      n := 1;
    else
      n := 0;
    end if;
  end procedure;
end package body;
use work.aliased_arrays_pkg.all;
entity inout_aliased_arrays is end entity;
architecture a of inout_aliased_arrays is
begin
  process
    variable v : bit_vector(0 to 3) := "0000";
    variable n, s : integer := 0;
  begin
    for i in 1 to 10 loop
      p(v, v, n);
      s := s + n * i;
    end loop;
    report integer'image(s);
    wait;
  end process;
end architecture;
