-- Partially constrained composites, an aggregate with `others` and no bounds, and a range
-- choice for one element in an aggregate target.
entity aggregates_partial is
end entity;

architecture a of aggregates_partial is
  type byte_array is array (natural range <>) of bit_vector;
  subtype bytes is byte_array(open)(7 downto 0);
  signal no_bounds : bytes;
  signal twice : bytes(0 to 3)(3 downto 0);
  signal fine : bytes(0 to 3);
  function count(v : bit_vector) return natural is
  begin
    return v'length;
  end function;
  signal a1, a2 : bit;
begin
  process
    variable s : string(1 to 4);
    variable n : natural;
  begin
    s := (others => 'a') & "b";
    n := count((others => '1'));
    (0 to 1 => a1) <= bit_vector'("01");
    wait;
  end process;
end architecture;
