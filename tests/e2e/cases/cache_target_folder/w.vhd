-- Saved into a folder: the save fails with a warning and the run goes on.
entity w is
end entity;
architecture a of w is
  signal s : bit := '1';
begin
  process
  begin
    report "running";
    wait;
  end process;
end architecture;
