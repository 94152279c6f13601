-- User resolution functions over driving values that fit a byte and values that do not
-- (negative, large), whole and element by element.
entity top is end entity;
architecture a of top is
  type ints is array (natural range <>) of integer;
  function largest(v : ints) return integer is
    variable m : integer := integer'low;
  begin
    for i in v'range loop
      if v(i) > m then m := v(i); end if;
    end loop;
    return m;
  end function;
  function total(v : ints) return integer is
    variable s : integer := 0;
  begin
    for i in v'range loop s := s + v(i); end loop;
    return s;
  end function;
  subtype rint is largest integer;
  type pair is array (0 to 1) of integer;
  subtype rpair is (total) pair;
  signal r : rint := 0;
  signal p : rpair := (0, 0);
begin
  drivers: for i in 0 to 2 generate
    d: process
    begin
      r <= i * 3;
      p <= (i, 100 * i);
      wait for 1 ns;
      r <= -1000 * (i + 1);
      p <= (-i, 1000 + i);
      wait for 1 ns;
      r <= 300 + i;
      p(1) <= 7;
      wait;
    end process;
  end generate;
  watch: process (r, p)
  begin
    report "r = " & integer'image(r) & ", p = (" & integer'image(p(0)) & ", "
      & integer'image(p(1)) & ")";
  end process;
end architecture;
