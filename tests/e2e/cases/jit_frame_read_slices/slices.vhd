-- Slices of signals at bounds computed from generate parameters are read in compiled code: as
-- drive values, as operands of byte operations and of reductions, one of a length that differs
-- between the instances sharing the code.
library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;

entity slices is
end entity;

architecture a of slices is
  signal clk : std_logic := '0';
  signal word : std_logic_vector(31 downto 0) := x"12345678";
  type bytes_t is array (0 to 3) of std_logic_vector(7 downto 0);
  signal b : bytes_t;
  signal up : std_logic_vector(0 to 15) := x"A5C3";
  signal nib : std_logic_vector(15 downto 0);
  signal par : std_logic_vector(0 to 3);
begin
  clk <= not clk after 5 ns when now < 50 ns;

  g : for i in 0 to 3 generate
    p : process (clk)
    begin
      if rising_edge(clk) then
        b(i) <= word(i * 8 + 7 downto i * 8);
        nib(i * 4 + 3 downto i * 4) <= up(i * 4 to i * 4 + 3) xor word(i * 4 + 3 downto i * 4);
        -- A slice whose length differs between the instances.
        par(i) <= xor word(2 * i + 1 downto i);
      end if;
    end process;
  end generate;

  w : process (clk)
  begin
    if rising_edge(clk) then
      word <= std_logic_vector(rotate_left(unsigned(word), 3));
      up <= up(1 to 15) & up(0);
    end if;
  end process;

  r : process (b, nib, par)
  begin
    report to_string(b(0)) & " " & to_string(b(1)) & " " & to_string(b(2)) & " " & to_string(b(3)) & " " &
           to_string(nib) & " " & to_string(par);
  end process;
end architecture;
