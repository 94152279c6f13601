-- Loops of processes that share their code across generate iterations, with the bound and the
-- body reading the generate parameter and a constant of the iteration: sums, conditions, element
-- writes and an exit.
entity top is end entity;
architecture a of top is
begin
  g: for k in 1 to 3 generate
    constant c : integer := k * 5 - 2;
  begin
    p: process
      type ints is array (0 to 9) of integer;
      variable sum : integer := 0;
      variable hits : integer := 0;
      variable t : ints := (others => 0);
    begin
      for i in 0 to c loop
        sum := sum + k * i + c;
        if i mod k = 0 then
          hits := hits + 1;
        end if;
        t((i + k) mod 10) := t((i + k) mod 10) + c - k;
        exit when sum > 100 * k;
      end loop;
      report "k=" & integer'image(k) & " sum=" & integer'image(sum) & " hits="
        & integer'image(hits) & " t(k)=" & integer'image(t(k)) & " t(0)=" & integer'image(t(0));
      wait;
    end process;
  end generate;
end architecture;
