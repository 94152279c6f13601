-- Each run changes one setting, so that the stored analysis is stale and the warning comes back;
-- the fourth repeats the third and loads it.
-- One warning: `context` is an ordinary name before VHDL-2008.
entity w is
end entity;
architecture a of w is
  signal context : bit := '1';
begin
  process
  begin
    report "running";
    wait;
  end process;
end architecture;
