entity waits is end entity;
architecture a of waits is
  signal a, b : integer := 0;
  signal go : boolean := false;
begin
  stim: process
  begin
    a <= 1 after 2 ns, 2 after 4 ns, 3 after 6 ns, 4 after 30 ns;
    b <= 5 after 3 ns, 0 after 8 ns;
    go <= true after 15 ns, false after 16 ns, true after 17 ns;
    wait;
  end process;
  w: process
  begin
    wait on a;
    report "on a: a=" & integer'image(a);
    wait on a, b;
    report "on a, b: a=" & integer'image(a) & " b=" & integer'image(b);
    wait until a = 3;
    report "until a = 3";
    wait until b = 0 for 1 ns;
    report "until b = 0 for 1 ns: b=" & integer'image(b);
    wait until b = 0 for 10 ns;
    report "until b = 0 for 10 ns: b=" & integer'image(b);
    wait on a for 5 ns;
    report "on a for 5 ns timed out: a=" & integer'image(a);
    wait until go;
    report "until go";
    wait until go for 100 ns;
    report "until go again";
    wait on a until a > 3 for 100 ns;
    report "on a until a > 3: a=" & integer'image(a);
    wait until a > 10 for 20 ns;
    report "until a > 10 timed out, go=" & boolean'image(go);
    wait for 0 ns;
    report "after wait for 0 ns";
    wait;
  end process;
end architecture;
