library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;

entity regs is
end entity;

architecture a of regs is
  type word_array is array (0 to 15) of unsigned(31 downto 0);
  signal clk : std_logic := '0';
  signal count : unsigned(31 downto 0) := (others => '0');
  signal r : word_array := (others => (others => '0'));
begin
  clk <= not clk after 5 ns;
  process (clk)
  begin
    if rising_edge(clk) then
      count <= count + 1;
      for i in 0 to 15 loop
        r(i) <= (r(i) rol 1) xor (count + to_unsigned(i * 2654435761 mod 65536, 32));
      end loop;
    end if;
  end process;
end architecture;
