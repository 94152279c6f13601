-- Its error is never shown: the run stops at the missing second file.
entity first is
end entity;
architecture a of first is
  constant d : time := 5ns;
begin
end architecture;
