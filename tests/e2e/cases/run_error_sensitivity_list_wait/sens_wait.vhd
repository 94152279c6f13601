entity sens_wait is end entity;
architecture a of sens_wait is
  signal s : bit := '0';
  procedure pause is
  begin
    wait for 1 ns;
  end procedure;
begin
  p: process (s)
  begin
    pause;
  end process;
end architecture;
