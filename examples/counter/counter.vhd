-- A counter that wraps at a limit given as a generic.
entity counter is
  generic (limit : positive := 10);
  port (
    clk   : in  bit;
    reset : in  bit;
    count : out natural range 0 to limit - 1
  );
end entity counter;

architecture rtl of counter is
  signal value : natural range 0 to limit - 1 := 0;
begin
  step : process (clk)
  begin
    if clk'event and clk = '1' then
      if reset = '1' or value = limit - 1 then
        value <= 0;
      else
        value <= value + 1;
      end if;
    end if;
  end process step;

  count <= value;
end architecture rtl;
