-- Compiled processes that suspend at waits needing nothing evaluated: two waits on different
-- signals taken in turn, one with a constant timeout that sometimes expires, in instances of one
-- entity (one compiled unit) that each wait on their own signals.
entity waiter is
  port (a, b : in integer; tag : in character);
end entity;

architecture a of waiter is
begin
  process
    variable n : natural := 0;
  begin
    wait on a;
    n := n + 1;
    report tag & " a = " & integer'image(a) & ", n = " & integer'image(n);
    wait on b for 3 ns;
    n := n + 1;
    report tag & " b = " & integer'image(b) & ", n = " & integer'image(n);
  end process;
end architecture;

entity plain_waits is end entity;

architecture a of plain_waits is
  signal s1, s2, s3, s4 : integer := 0;
begin
  u1: entity work.waiter port map (s1, s2, 'x');
  u2: entity work.waiter port map (s3, s4, 'y');
  drive: process
  begin
    for i in 1 to 4 loop
      s1 <= i;
      wait for 1 ns;
      s2 <= i;
      s3 <= i;
      wait for 1 ns;
      s1 <= -i;
      wait for 4 ns;
      s4 <= i;
      wait for 1 ns;
    end loop;
    wait;
  end process;
end architecture;
