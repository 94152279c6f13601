library ieee;
use ieee.std_logic_1164.all;
entity copies is end entity;
architecture a of copies is
  signal a, clk : std_logic := '0';
  signal late, wire, q, qf, qw : std_logic;
  signal v, u : std_logic_vector(3 downto 0) := "0000";
  signal i0, i1, i2 : integer := 0;
  signal n : natural := 0;
  signal k : integer := -1;
begin
  late <= a after 2 ns;                 -- inertial: a pulse shorter than 2 ns is lost
  wire <= transport a after 2 ns;       -- transport: every edge arrives
  ring1: process begin i1 <= i0 after 1 ns; wait on i0; end process;
  ring2: process begin wait on i1; i2 <= i1 after 1 ns; end process;
  k <= n;
  reg: process (clk) begin if rising_edge(clk) then q <= a; end if; end process;
  regv: process (clk) begin if falling_edge(clk) then u <= v; end if; end process;
  fall: process (clk) begin if falling_edge(clk) then qf <= a; end if; end process;
  waits: process begin wait until rising_edge(clk); qw <= a; end process;
  stim: process
  begin
    a <= '1' after 1 ns, '0' after 2 ns, '1' after 5 ns, '0' after 8 ns;
    i0 <= 5 after 1 ns, 7 after 4 ns;
    n <= 3 after 2 ns;
    v <= "1010" after 3 ns;
    clk <= '1' after 6 ns, '0' after 7 ns, 'H' after 9 ns, 'L' after 10 ns, '1' after 11 ns;
    wait;
  end process;
  mon: process (late, wire, q, qf, qw, u, i1, i2, k)
  begin
    report "late=" & std_logic'image(late) & " wire=" & std_logic'image(wire) &
           " q=" & std_logic'image(q) & " qf=" & std_logic'image(qf) & " qw=" & std_logic'image(qw) &
           " u=" & to_string(u) & " i1=" & integer'image(i1) & " i2=" & integer'image(i2) &
           " k=" & integer'image(k);
  end process;
end architecture;
