-- A waiting procedure whose reports and declarations the interpreter makes on its frame right
-- before a wait its code makes: after each wait it goes on from the operation after it.
entity top is end entity;
architecture a of top is
  signal clk : bit := '0';
  signal q : integer := 0;
  procedure tick(signal c : in bit; signal o : out integer; n : inout integer) is
    variable s : string(1 to 3) := "abc";
    variable k : integer := n;
  begin
    for i in 1 to 6 loop
      report "tick " & integer'image(n) & s;
      wait until c = '1' for 7 ns;
      n := n + i + k;
      s(1) := character'val(character'pos('a') + n mod 20);
      o <= n;
      wait for 1 ns;
      report "tock " & integer'image(n) & " " & integer'image(q);
      wait on c;
    end loop;
  end procedure;
begin
  clk <= not clk after 5 ns;
  p: process
    variable v : integer := 2;
  begin
    tick(clk, q, v);
    tick(clk, q, v);
    report "done " & integer'image(v);
    wait;
  end process;
end architecture;
