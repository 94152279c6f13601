-- An inout port converted on one side only: the value also flows the other way unconverted.
entity leaf is
  port (b : inout bit_vector(3 downto 0); n : inout integer);
end entity;

architecture a of leaf is
begin
end architecture;

entity top is
end entity;

architecture a of top is
  function to_bv(x : integer) return bit_vector is
  begin
    return "0000";
  end function;
  function to_int(x : bit_vector) return integer is
  begin
    return 0;
  end function;
  signal i : integer;
  signal v : bit_vector(3 downto 0);
begin
  actual_only : entity work.leaf port map (b => to_bv(i), n => i);
  formal_only : entity work.leaf port map (to_int(b) => i, n => i);
  both_sides : entity work.leaf port map (to_int(b) => to_bv(i), n => i);
end architecture;
