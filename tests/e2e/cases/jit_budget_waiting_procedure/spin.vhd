-- A loop without a wait inside a procedure that waits before it: the step budget stops it with
-- the same message whether the procedure runs compiled or interpreted.
entity spin_wait is end entity;
architecture a of spin_wait is
  signal clk : bit := '0';
  procedure spin(signal c : in bit; n : out integer) is
    variable x : integer := 0;
  begin
    wait until c = '1';
    for i in 1 to 2147483647 loop
      x := (x + i) mod 1000;
    end loop;
    n := x;
  end procedure;
begin
  clk <= not clk after 5 ns when now < 100 ns;
  p: process
    variable n : integer;
  begin
    report "start";
    spin(clk, n);
    report "end " & integer'image(n);
    wait;
  end process;
end architecture;
