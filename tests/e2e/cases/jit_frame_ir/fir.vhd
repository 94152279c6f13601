entity fir is end entity;
architecture a of fir is
  signal c : boolean := false;
begin
  p: process
    variable n : integer := 0;
  begin
    wait for 10 ns;
    for i in 1 to 3 loop
      n := n + i;
    end loop;
    c <= true;
    wait until c;
    n := n * 2;
    n := n + 1;
    n := n - 3;
    n := n + 4;
    n := n mod 1000;
    n := n + 5;
    n := n - 6;
    if c'last_value = false then n := n + 7; end if;
    n := n + 8;
    n := n - 9;
    n := n + 10;
    n := n - 11;
    n := n + 12;
    n := n - 13;
    report "n = " & integer'image(n);
    wait;
  end process;
end architecture;
