-- Calls from compiled code that leave arguments to their defaults: literal integer and
-- enumeration defaults, by position and by name, in a direct call and in an inlined body, and a
-- result out of range; a default computed from a constant and a byte-array default are the
-- interpreter's.
entity defaults is end entity;
architecture a of defaults is
  type mode_t is (plain, twice, thrice);
  constant k : integer := 5;
  function scaled(a : integer; by : integer := 3; m : mode_t := twice) return integer is
  begin
    return a * by + mode_t'pos(m) * 100;
  end function;
  function offs(a : integer; b : integer := k * 2 + 1) return integer is
  begin
    return a - b;
  end function;
  function tagged(a : integer; s : bit_vector := "101") return integer is
  begin
    return a + s'length * 10;
  end function;
  signal base : integer := 7;
begin
  p: process
    function near(a : integer; by : integer := -2) return integer is
    begin
      return a + by;
    end function;
    variable acc : integer := 0;
  begin
    for i in 1 to 100 loop
      acc := (acc + scaled(i) + scaled(i, 2) + scaled(i, m => thrice) + scaled(a => i, by => 4)) mod 1000003;
      acc := (acc + offs(i, 3) + near(i) + near(i, 9) + tagged(i, "11")) mod 1000003;
      acc := (acc + tagged(i) + offs(i)) mod 1000003;
      if i mod 25 = 0 then report integer'image(i) & " " & integer'image(acc); end if;
    end loop;
    report integer'image(scaled(2147483647 / 3 + 1));
    wait;
  end process;
end architecture;
