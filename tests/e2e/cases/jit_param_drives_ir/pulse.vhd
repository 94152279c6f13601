-- The drives of signal parameters in a procedure that waits, through the handles of its chain
-- form: a scalar (`SigHDrive`), a byte array (`SigHDrive8`) and an element (`SigHElem`).
library ieee;
use ieee.std_logic_1164.all;
entity pulse is end;
architecture a of pulse is
  signal clk, s : std_logic := '0';
  signal v : std_logic_vector(3 downto 0) := "0000";
  procedure pulse(signal clk : in std_logic; signal s : out std_logic; signal v : out std_logic_vector(3 downto 0);
                  n : natural) is
  begin
    for i in 1 to n loop
      s <= '1';
      v <= "1010";
      v(0) <= '1' after 2 ns;
      wait until rising_edge(clk);
    end loop;
  end procedure;
begin
  clk <= not clk after 5 ns when now < 30 ns;
  p : process
  begin
    pulse(clk, s, v, 2);
    wait;
  end process;
  watch : process (s, v)
  begin
    report std_logic'image(s) & " " & to_string(v);
  end process;
end;
