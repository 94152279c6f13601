-- Element reads of integer array signals at indexes computed at run time, from compiled
-- processes shared by instances: ascending and descending ranges away from 0, negative
-- indexes, values that change between reads, and finally an index out of the range.
entity element_reads is end entity;
architecture a of element_reads is
  type up_t is array (-3 to 4) of integer;
  type down_t is array (12 downto 5) of integer;
  signal up : up_t := (others => 0);
  signal down : down_t := (others => 0);
  signal step : integer := 0;
begin
  clock: process begin
    wait for 1 ns;
    step <= step + 1;
    if step = 40 then wait; end if;
  end process;

  g: for k in 0 to 7 generate
    p: process (step) begin
      up(k - 3) <= step * 10 + k + down(12 - (step + k) mod 8);
      down(12 - k) <= up((step * 3 + k) mod 8 - 3 + step / 39) - k;
    end process;
  end generate;

  show: process (step)
    variable sum : integer := 0;
    variable i : integer;
  begin
    sum := 0;
    for n in 0 to 7 loop
      sum := sum + up(n - 3) - down(n + 5);
    end loop;
    report "step " & integer'image(step) & " sum " & integer'image(sum) & " up(-3) " &
           integer'image(up(-3)) & " down(12) " & integer'image(down(12));
    if step = 39 then
      i := 5;
      report "out of range: " & integer'image(up(i));
    end if;
  end process;
end architecture;
