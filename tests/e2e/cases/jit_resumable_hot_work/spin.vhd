-- Activations that end inside a procedure that waits count toward compiling it.
entity top is end entity;
architecture a of top is
  signal clk : bit := '0';
  procedure spin(signal c : in bit; acc : inout integer) is
  begin
    for i in 1 to 200 loop acc := (acc * 7 + i) mod 1009; end loop;
    wait until c = '1';
    for i in 1 to 200 loop acc := (acc + i) mod 1009; end loop;
  end procedure;
begin
  clk <= not clk after 5 ns when now < 500 ns;
  p: process
    variable s : integer := 0;
  begin
    for k in 1 to 20 loop spin(clk, s); end loop;
    report integer'image(s);
    wait;
  end process;
end architecture;
