entity stopper is end entity;
architecture a of stopper is
begin
  p: process
  begin
    wait for 5 ns;
    std.env.stop(3);
    std.env.finish(5);
    report "after stop";
    wait for 1 ns;
    report "never";
    wait;
  end process;
end architecture;
