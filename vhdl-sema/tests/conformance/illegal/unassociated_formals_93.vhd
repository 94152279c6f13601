entity leaf is
  port (a : in bit := '0'; v : out bit_vector; c : out bit_vector(1 downto 0));
end;
architecture rtl of leaf is begin end;

entity top is end;
architecture a of top is
begin
  u1 : entity work.leaf port map (a => open, c => open);
end;
