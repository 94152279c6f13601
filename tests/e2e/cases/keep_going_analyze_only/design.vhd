-- The error is in a unit the top does not use.
entity unused is
end entity;
architecture a of unused is
  constant d : time := 10ns;
begin
end architecture;

entity tb is
end entity;
