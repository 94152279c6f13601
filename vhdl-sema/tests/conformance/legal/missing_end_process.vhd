-- A missing `end process`: one diagnostic.
entity missing_end_process is
end entity;

architecture rtl of missing_end_process is
  signal s : bit;
begin
  process
  begin
    s <= '1';
    wait;
end architecture;
