entity hello is end entity;
architecture a of hello is
  constant greeting : string := "hello";
begin
  p: process
    variable n : integer := 0;
  begin
    for i in 1 to 3 loop n := n + i; end loop;
    report greeting & ", sum is " & integer'image(n);
    assert n = 7 report "n is " & integer'image(n) severity warning;
    wait for 5 ns;
    report "done" severity error;
    wait;
  end process;
end architecture;
