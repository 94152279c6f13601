entity tb is
end entity;

architecture sim of tb is
  constant delay : time := 10ns;
begin
end architecture;
