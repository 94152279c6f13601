library ieee; use ieee.std_logic_1164.all;
entity process_defaults is end;
architecture a of process_defaults is
  signal clk : std_ulogic := '0';
  signal q : std_ulogic_vector(3 downto 0);
  subtype small is integer range -3 to 9;
  type dn is range 10 downto 2;
  type st is (idle, run, done);
begin
  clk <= not clk after 5 ns when now < 400 ns;
  p: process(clk)
    variable a, b : std_ulogic;
    variable n : small;
    variable d : dn;
    variable s : st;
    variable k : integer;
    variable c : character;
    variable t : time;
  begin
    if rising_edge(clk) then
      report std_ulogic'image(a) & " " & integer'image(n) & " " & integer'image(integer(d)) & " " &
             st'image(s) & " " & integer'image(k) & " " & character'image(c) & " " & time'image(t);
      a := clk; n := n + 1; d := d - 1; k := k + 1; t := t + 1 ns;
      if s = idle then s := run; elsif s = run then s := done; end if;
      q <= (others => a);
    end if;
  end process;
end;
