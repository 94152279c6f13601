-- A loop whose range lies outside its parameter's type is refused before its first iteration.
entity loop_range is end entity;
architecture a of loop_range is
begin
  process
    variable n : integer := 0;
  begin
    report "before the loop";
    for i in 0 to 2**40 loop
      n := n + 1;
      exit when n = 3;
    end loop;
    report "n = " & integer'image(n);
    wait;
  end process;
end architecture;
