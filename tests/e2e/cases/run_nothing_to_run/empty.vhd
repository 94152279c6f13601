entity empty is end entity;
architecture a of empty is
begin
end architecture;
