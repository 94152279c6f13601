-- An alias of a signal, or of an element of one, is a static name and a port actual (VHDL-93).
entity leaf is
  port (i : in bit; o : out bit);
end entity;

architecture rtl of leaf is
begin
  o <= i;
end architecture;

entity top is
end entity;

architecture rtl of top is
  signal bus_s : bit_vector(3 downto 0);
  signal s : bit;
  alias a_s : bit is s;
  alias a_bit : bit is bus_s(2);
  alias a_slice : bit_vector(1 downto 0) is bus_s(1 downto 0);
begin
  u1 : entity work.leaf port map (i => a_s, o => a_bit);
  u2 : entity work.leaf port map (i => a_slice(1), o => a_slice(0));
end architecture;
