-- A port whose index range overflows INTEGER is an error whatever its actual, as for a signal.
entity sub is
  generic (n : integer);
  port (x : in bit_vector(n - integer'low downto 0); y : out bit_vector(n - integer'low downto 0));
end entity;
architecture a of sub is
begin
  process begin report "x'length = " & integer'image(x'length); wait; end process;
end architecture;

entity top is end entity;
architecture a of top is
  signal s, t : bit_vector(7 downto 0);
begin
  u : entity work.sub generic map (n => 1) port map (x => s, y => t(7 downto 0));
end architecture;
