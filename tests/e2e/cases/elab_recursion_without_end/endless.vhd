-- An entity that instantiates itself with no way out: elaboration stops at the depth limit.
entity endless is
  port (x : in bit; y : out bit);
end entity;
architecture a of endless is
begin
  u: entity work.endless port map (x => x, y => y);
end architecture;
