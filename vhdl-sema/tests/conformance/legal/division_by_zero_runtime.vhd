-- A division by zero in an expression that is not static is an error only when it runs.
entity division_by_zero_runtime is
  generic (n : integer := 4);
end entity;

architecture sim of division_by_zero_runtime is
  constant divisor : integer := 0;
begin
  process
    variable v : integer := n;
  begin
    if v < 0 then
      v := v / 0;
      v := v mod divisor;
    end if;
    wait;
  end process;
end architecture;
