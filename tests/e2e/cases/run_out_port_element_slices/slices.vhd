library ieee;
use ieee.std_logic_1164.all;

entity src is
  port (dout : out std_logic_vector(15 downto 0);
        flags : out std_logic_vector(1 downto 0));
end entity;

architecture a of src is
begin
  dout <= x"A55A", x"1234" after 1 ns;
  flags <= "10", "01" after 1 ns;
end architecture;

library ieee;
use ieee.std_logic_1164.all;

entity tb is
end entity;

architecture sim of tb is
  type vec_arr is array (0 to 1) of std_logic_vector(7 downto 0);
  type flag_rec is record
    lo, hi : std_logic;
  end record;
  signal d : vec_arr;
  signal f : flag_rec;
begin
  -- Each slice of the out port goes to an element of an array of vectors; each bit to a field.
  u : entity work.src port map (dout(7 downto 0) => d(0), dout(15 downto 8) => d(1),
                                flags(0) => f.lo, flags(1) => f.hi);
  process
  begin
    wait for 0 ns;
    report to_hstring(d(0)) & " " & to_hstring(d(1)) & " " & std_logic'image(f.lo) & std_logic'image(f.hi);
    wait for 2 ns;
    report to_hstring(d(0)) & " " & to_hstring(d(1)) & " " & std_logic'image(f.lo) & std_logic'image(f.hi);
    wait;
  end process;
end architecture;
