-- A downto range choice in an aggregate whose context is ascending: a warning, and the
-- choice's elements are placed in the context's direction.
entity aggregate_range_direction is
end entity;

architecture sim of aggregate_range_direction is
  subtype word is bit_vector(0 to 7);
  constant w : word := (0 to 3 => "1100", 7 downto 4 => "1010");
begin
  assert w = "11001010";
end architecture;
