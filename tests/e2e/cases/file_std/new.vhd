-- VHDL-2008: process (all).
entity new_style is
end entity;
architecture a of new_style is
  signal s : bit;
begin
  process (all)
  begin
    s <= '1';
  end process;
end architecture;
