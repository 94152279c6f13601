-- A syntax error stops only the unit it is in: the units before and after are analysed.
entity first is
end entity;

architecture rtl of first is
  signal a : bit := undefined_before;
begin
end architecture;

entity broken is
end entity;

architecture rtl of broken is
  signal c : bit;
begin
  c <= ;
end architecture;

entity last is
end entity;

architecture rtl of last is
  signal b : bit := undefined_after;
begin
end architecture;
