-- Elements of multi-dimensional arrays in compiled code: signals of std_ulogic, of integers
-- and of std_ulogic vectors read and driven at static and run-time indexes, a record field's
-- matrix, and variables of two dimensions; ends on an index out of range of a variable.
library ieee;
use ieee.std_logic_1164.all;

entity md is
end entity;

architecture a of md is
  type bits_t is array (0 to 3, 7 downto 0) of std_logic;
  type ints_t is array (1 to 3, 0 to 2) of integer range 0 to 999;
  type words_t is array (0 to 2, 0 to 1) of std_logic_vector(3 downto 0);
  type grid_t is record
    id : natural;
    m  : bits_t;
  end record;
  type vars_t is array (0 to 2, 1 downto 0) of natural;
  signal clk : std_logic := '0';
  signal bits : bits_t := (others => (others => '0'));
  signal ints : ints_t := (others => (others => 0));
  signal words : words_t := (others => (others => "0000"));
  signal grid : grid_t := (id => 0, m => (others => (others => 'U')));
  signal step : natural := 0;
begin
  clk <= not clk after 5 ns when now < 300 ns;

  p : process (clk)
    variable i, j : integer := 0;
    variable v : vars_t := (others => (others => 0));
    variable total : natural := 0;
    variable lm : bits_t := (others => (others => 'Z'));
  begin
    if rising_edge(clk) then
      i := step mod 4;
      j := (step * 3) mod 8;
      bits(i, j) <= not bits(i, j);
      bits(3, 0) <= bits(i, j);
      ints(i mod 3 + 1, j mod 3) <= ints(i mod 3 + 1, j mod 3) + step;
      words(i mod 3, j mod 2) <= words(i mod 3, j mod 2) xor "0101";
      words(2, 1)(j mod 4) <= '1';
      grid.m(i, 7 - j) <= '1';
      grid.id <= step;
      v(i mod 3, j mod 2) := v(i mod 3, j mod 2) + step;
      v(2, 0) := v(0, 1) + 1;
      total := v(i mod 3, 1) + v(2, 0);
      lm(3 - i, j) := bits(i, j);
      lm(0, 7 - j) := lm(3 - i, j);
      report std_logic'image(bits(i, j)) & " " & std_logic'image(bits(3, 0)) & " " &
             integer'image(ints(i mod 3 + 1, j mod 3)) & " " & integer'image(ints(3, 2)) & " " &
             to_string(words(i mod 3, j mod 2)) & " " & to_string(words(2, 1)) & " " &
             std_logic'image(grid.m(i, 7 - j)) & " " & integer'image(v(i mod 3, j mod 2)) & " " &
             integer'image(total) & " " & std_logic'image(lm(0, 7 - j)) & " " & std_logic'image(lm(i, j));
      step <= step + 1;
      if step = 25 then
        j := 8;
      end if;
      lm(1, j) := '1';
    end if;
  end process;
end architecture;
