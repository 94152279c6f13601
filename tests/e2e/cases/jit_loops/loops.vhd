entity loops is end entity;
architecture a of loops is
  signal tick : integer := 0;
begin
  -- while, exit, next and an integer case in one hot loop.
  p: process
    variable n, evens, odds, big, steps : integer := 0;
  begin
    while n < 3000 loop
      n := n + 1;
      next when n mod 7 = 0;
      case n mod 4 is
        when 0 | 2 => evens := evens + 1;
        when 1 => odds := odds + 1;
        when others => big := big + n;
      end case;
      exit when big > 1000000;
      steps := steps + 1;
    end loop;
    report "n=" & integer'image(n) & " evens=" & integer'image(evens) & " odds=" & integer'image(odds)
      & " big=" & integer'image(big) & " steps=" & integer'image(steps);
    wait;
  end process;

  -- A wait in a hot loop: the loop is resumed across activations.
  q: process
    variable acc : integer := 0;
  begin
    for i in 1 to 50 loop
      for j in 1 to 200 loop
        acc := (acc * 3 + j) mod 10007;
      end loop;
      tick <= tick + 1;
      wait for 1 ns;
    end loop;
    report "acc=" & integer'image(acc) & " tick=" & integer'image(tick);
    wait;
  end process;

  -- A loop in descending order with a range check that holds.
  r: process
    variable s : natural := 0;
  begin
    for i in 1000 downto -1000 loop
      if i > 0 then
        s := s + i;
      end if;
    end loop;
    report "s=" & integer'image(s);
    wait;
  end process;
end architecture;
