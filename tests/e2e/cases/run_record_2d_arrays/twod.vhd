-- Arrays of two dimensions are recorded element by element, as arrays of arrays are.
entity twod is end entity;
architecture a of twod is
  type m is array (0 to 2, 3 downto 0) of bit;
  signal s : m := (others => (others => '0'));
  type im is array (0 to 1, 0 to 1) of integer;
  signal t : im := (others => (others => 0));
begin
  process begin
    wait for 1 ns;
    s(1, 2) <= '1';
    t(1, 0) <= 5;
    wait for 1 ns;
    s <= (others => (others => '1'));
    wait;
  end process;
end architecture;
