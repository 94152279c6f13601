-- Integer arrays declared with literal aggregates and given static aggregates and package
-- constants in a clocked process: the values are fitted when the process is compiled and stored
-- whole (Const), positional, named and others choices alike.
entity consts is end entity;
architecture a of consts is
  signal clk : bit := '0';
  type ints is array (natural range <>) of integer;
  constant c : ints(1 to 3) := (7, 8, 9);
begin
  clk <= not clk after 5 ns when now < 30 ns;
  p: process (clk)
    variable u : ints(0 to 3) := (1, 2, 3, 4);
    variable w : ints(2 downto 0) := (others => -1);

    variable sm : ints(0 to 1);
    variable n : integer := 0;
  begin
    if clk = '1' then
      n := n + 1;
      report integer'image(u(0)) & integer'image(u(3)) & integer'image(w(0));
      u := (others => 5);
      u(0) := n;
      w := c;
      u(1) := w(2) + w(0);
      sm := (1 => 1, 0 => 2);
      report integer'image(u(0)) & " " & integer'image(u(1)) & " " & integer'image(w(2)) & " " & integer'image(sm(0)) & integer'image(sm(1));
    end if;
  end process;
end architecture;
