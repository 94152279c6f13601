-- A failure reported inside a function ends the function there: no statement after it runs and
-- no second error follows.
entity stops is end entity;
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
    v := get(9);
    report "first goes on";
    wait;
  end process;
end architecture;
