entity x_vvc is end entity;
architecture a of x_vvc is
begin
end architecture;
