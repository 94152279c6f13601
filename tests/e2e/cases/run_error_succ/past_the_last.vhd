entity past_the_last is end entity;
architecture a of past_the_last is
  type level is (low, mid, high);
begin
  p: process
    variable l : level := high;
  begin
    report "before";
    l := level'succ(l);
    report "never: the process failed";
    wait;
  end process;
end architecture;
