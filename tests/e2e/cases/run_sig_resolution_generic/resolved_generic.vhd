-- A resolution function reads a generic and a constant of the instance that declares the
-- resolved signal; the top's generic is overridden on the command line.
entity resolved_generic is
  generic (bias : integer := 1);
end entity;

architecture sim of resolved_generic is
  type int_vec is array (natural range <>) of integer;
  constant scale : integer := 10 * bias;
  function biased_sum (v : int_vec) return integer is
    variable s : integer := 0;
  begin
    for i in v'range loop
      s := s + v(i);
    end loop;
    return s + scale;
  end function;
  subtype biased is biased_sum integer;
  signal s : biased := 0;
begin
  d1: s <= 2 after 1 ns;
  d2: s <= 3 after 2 ns;
  check: process
  begin
    wait for 3 ns;
    report "s = " & integer'image(s) & " with bias " & integer'image(bias);
    wait;
  end process;
end architecture;
