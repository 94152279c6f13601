-- Statements whose value calls a reporting function and then takes a step that could fail (a
-- checked operator, the target's range, a division in a condition, a short-circuit operand): the
-- interpreter evaluates the whole value for compiled code, so each report comes once; `which`
-- picks a failure after a report, reported once at its statement: 1 an overflow of the sum, 2 the
-- assigned variable's range, 3 a division by zero in a condition, 4 inside the called function.
entity after_effects is
  generic (which : natural := 0);
end entity;
architecture a of after_effects is
  signal clk : bit := '0';
  function noisy(n : integer) return integer is
  begin
    report "noisy " & integer'image(n);
    return n + 1;
  end function;
  function halve(n : integer) return natural is
  begin
    report "halve " & integer'image(n);
    return n / 2;
  end function;
begin
  clk <= not clk after 5 ns when now < 60 ns;

  p: process (clk)
    variable x, y : integer := 0;
    variable hits : natural := 0;
    variable big : integer := integer'high - 30;
    variable small : integer range 0 to 12 := 0;
    variable d : integer := 3;
  begin
    if clk = '1' then
      x := x + noisy(x);
      y := 2 * noisy(y) - x;
      if noisy(y) mod 4 = 1 then
        hits := hits + 1;
      end if;
      if x > 6 and noisy(-x) < 0 then
        hits := hits + 10;
      end if;
      hits := hits + halve(x) / 2;
      if which = 1 then
        big := big + noisy(10);
      elsif which = 2 then
        small := noisy(hits) + 1;
      elsif which = 3 then
        d := d - 1;
        if noisy(x) / d > 0 then
          hits := hits + 100;
        end if;
      elsif which = 4 then
        y := y + halve(3 - x) + 1;
      end if;
      report integer'image(x) & " " & integer'image(y) & " " & integer'image(hits);
    end if;
  end process;
end architecture;
