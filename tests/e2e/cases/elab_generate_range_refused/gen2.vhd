entity gen2 is end entity;
architecture a of gen2 is
begin
  h: for j in 0 to 2**40 generate
  begin
  end generate;
end architecture;
