-- A failure ends the run where it is made: the function that reported it goes no further,
-- and the processes woken after the one that failed or called stop do not run.
use std.env.all;
entity stops is
  generic (k : natural := 0);
end entity;
architecture a of stops is
  type table_t is array (0 to 3) of integer;
  constant tab : table_t := (1, 2, 3, 4);
  function get(i : integer) return integer is
  begin
    assert i <= 3 report "get: index " & integer'image(i) & " is too large" severity failure;
    report "get goes on";
    return tab(i);
  end function;
begin
  first : process
    variable v : integer;
  begin
    if k = 0 then
      v := get(9);
    elsif k = 1 then
      stop;
    else
      assert false report "checked" severity error;
    end if;
    report "first goes on";
    wait;
  end process;
  second : process
  begin
    report "second ran";
    wait;
  end process;
end architecture;
