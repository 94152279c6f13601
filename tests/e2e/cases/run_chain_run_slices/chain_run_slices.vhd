-- Slices at bounds known only at run time in waiting procedures: of a vector signal parameter and
-- of a variable, null slices, and a slice outside its prefix (an error).
library ieee;
use ieee.std_logic_1164.all;
entity chain_run_slices is end entity;
architecture a of chain_run_slices is
  signal clk : std_logic := '0';
  signal v : std_logic_vector(7 downto 0) := x"c5";
  signal done : boolean := false;
  procedure take(signal c : in std_logic; signal s : in std_logic_vector(7 downto 0); hi, lo : integer; n : natural) is
    variable buf : std_logic_vector(7 downto 0) := x"3c";
    variable part : std_logic_vector(7 downto 0);
    variable len : natural;
  begin
    for i in 1 to n loop
      wait until rising_edge(c);
      len := s(hi downto lo)'length;
      part := (others => '-');
      part(hi - lo downto 0) := s(hi downto lo);
      buf(lo + 1 downto lo) := s(hi downto hi - 1);
      report "len " & integer'image(len) & " part " & to_string(part) & " buf " & to_string(buf(hi downto lo)) &
             " null " & integer'image(s(lo downto hi)'length);
    end loop;
  end procedure;
begin
  clk <= not clk after 5 ns when not done;
  v <= x"12" after 12 ns, x"34" after 22 ns;
  p: process
  begin
    take(clk, v, 5, 2, 2);
    take(clk, v, 7, 0, 1);
    take(clk, v, 3, 3, 1);
    take(clk, v, 9, 4, 1);
    report "not reached";
    done <= true;
    wait;
  end process;
end architecture;
