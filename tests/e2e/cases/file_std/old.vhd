-- VHDL-1993: `context` is an ordinary name.
entity old_style is
end entity;
architecture a of old_style is
  signal context : bit;
begin
end architecture;
