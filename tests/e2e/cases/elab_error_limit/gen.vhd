entity gen is end entity;
architecture a of gen is
  type arr is array (0 to 3) of integer;
  constant c : arr := (others => 0);
begin
  -- One error per instance: the elaboration stops after the first hundred.
  g: for i in 0 to 2**31 - 1 generate
    constant k : integer := c(i + 4);
  begin
  end generate;
end architecture;
