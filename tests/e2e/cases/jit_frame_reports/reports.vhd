-- Reports and assertions whose messages join literals, characters and integer images compile
-- in the frame form; a failing assignment after them stays the interpreter's.
entity t2 is end;
architecture a of t2 is
  signal s : integer := -7;
begin
  p: process
    variable n : integer := 0;
    variable m : natural := 3;
  begin
    for i in 1 to 3 loop
      n := n * 10 - i;
      report "n = " & integer'image(n) & ", s = " & integer'image(s) & '!';
      report integer'image(n + m);
      report "m" & natural'image(m) & " " & to_string(n) & "";
      assert n > -50 report "low: " & integer'image(n) severity warning;
      m := m * 10;
      wait for 1 ns;
    end loop;
    report "big " & integer'image(-9223372036854775807 - 1) & " " & integer'image(9223372036854775807);
    m := m * 1000000000;
    wait;
  end process;
end;
