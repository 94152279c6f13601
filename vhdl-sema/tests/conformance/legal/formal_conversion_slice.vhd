-- A conversion function around a slice of a formal.
entity leaf is
  port (p : out bit_vector(7 downto 0));
end entity;

architecture rtl of leaf is
begin
  p <= x"A5";
end architecture;

entity formal_conversion_slice is
end entity;

architecture rtl of formal_conversion_slice is
  function inv (v : bit_vector) return bit_vector is
  begin
    return not v;
  end function;
  signal lo, hi : bit_vector(3 downto 0);
begin
  u : entity work.leaf port map (inv(p(3 downto 0)) => lo, inv(p(7 downto 4)) => hi);
end architecture;
