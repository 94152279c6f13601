-- Integer matrices in a procedure: a two-dimensional inout array, an array of integer arrays and
-- a local matrix read and written at run-time indexes, the actual a whole variable or an element;
-- mode 1-5 end on an index or a value outside its range in a store or a read.
entity err is
  generic (mode : natural := 0);
end entity;
architecture a of err is
  type grid_t is array (0 to 2, 0 to 3) of integer range 0 to 100;
  type rows_t is array (0 to 3) of integer;
  type aoa_t is array (0 to 2) of rows_t;
  type many_t is array (0 to 1) of grid_t;
  procedure work(g : inout grid_t; a : inout aoa_t; k : integer) is
    variable lg : grid_t := (others => (others => 1));
  begin
    for i in 0 to 2 loop
      for j in 0 to 3 loop
        lg(i, j) := lg(i, j) + g(i, j);
        g(i, j) := lg(i, j) mod 50 + k;
        a(i)(j) := a(i)(j) + lg(2 - i, 3 - j);
      end loop;
    end loop;
    if mode = 1 and k = 3 then g(k, 0) := 1; end if;
    if mode = 2 and k = 3 then a(1)(k + 1) := 1; end if;
    if mode = 3 and k = 3 then g(0, 0) := lg(0, 0) + 200; end if;
    if mode = 4 and k = 3 then report integer'image(g(0, k + 1)); end if;
    if mode = 5 and k = 3 then report integer'image(a(k)(0)); end if;
    report integer'image(g(1, 2)) & " " & integer'image(a(2)(3)) & " " & integer'image(lg(2, 1));
  end procedure;
begin
  p : process
    variable g : grid_t := (others => (others => 0));
    variable a : aoa_t := (others => (others => 0));
    variable m : many_t := (others => (others => (others => 2)));
  begin
    for k in 0 to 4 loop
      work(g, a, k);
      work(m(k mod 2), a, k);
      wait for 1 ns;
    end loop;
    report integer'image(m(1)(2, 2));
    wait;
  end process;
end architecture;
