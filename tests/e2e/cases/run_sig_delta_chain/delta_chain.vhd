entity delta_chain is end entity;
architecture a of delta_chain is
  signal a, b, c, d : integer := 0;
begin
  b <= a;
  c <= b + 1;
  d <= c * 2;
  stim: process
  begin
    wait for 1 ns;
    a <= 5;
    wait for 1 ns;
    a <= 7;
    a <= 8;
    wait;
  end process;
  watch: process (a, b, c, d)
  begin
    report "a=" & integer'image(a) & " b=" & integer'image(b) & " c=" & integer'image(c) & " d=" & integer'image(d);
  end process;
end architecture;
