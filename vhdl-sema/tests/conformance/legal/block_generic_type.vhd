-- A block's generic type gives the subtype of the block's ports.
entity block_generic_type is
end entity;

architecture rtl of block_generic_type is
  signal a, y : bit_vector(3 downto 0);
begin
  b : block
    generic (type t);
    generic map (t => bit_vector(3 downto 0));
    port (i : in t; o : out t);
    port map (i => a, o => y);
  begin
    o <= i;
  end block;
end architecture;
