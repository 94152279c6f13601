-- A bus model waiting for a clock edge through 'LAST_VALUE, driving an address bus whole, a
-- data bus element by element and a field of a record bus by slices, waiting on the clock
-- inside loops; two writers are in the model at once.
library ieee;
use ieee.std_logic_1164.all;

package bus_model is
  type bus_t is record
    strobe : std_logic;
    data : std_logic_vector(7 downto 0);
  end record;
  procedure bus_write(constant addr : in std_logic_vector; constant data : in std_logic_vector;
                      constant msg : in string; signal clk : in std_logic;
                      signal a : out std_logic_vector; signal d : out std_logic_vector;
                      signal r : inout bus_t);
end package;

package body bus_model is
  procedure bus_write(constant addr : in std_logic_vector; constant data : in std_logic_vector;
                      constant msg : in string; signal clk : in std_logic;
                      signal a : out std_logic_vector; signal d : out std_logic_vector;
                      signal r : inout bus_t) is
    variable shadow : std_logic_vector(7 downto 0);
  begin
    wait until clk = '1' and clk'last_value = '0';
    a <= addr;
    r.strobe <= '1';
    for i in data'range loop
      wait until rising_edge(clk);
      d(i) <= data(i);
      shadow(i) := data(i);
    end loop;
    r.data(7 downto 4) <= shadow(7 downto 4);
    wait until rising_edge(clk);
    r.data(3 downto 0) <= data(3 downto 0) after 1 ns;
    r.strobe <= '0';
    a <= (a'range => '0');
    wait until rising_edge(clk);
    report msg & ": wrote, data now " & std_logic'image(d(d'left)) & std_logic'image(r.data(0));
  end procedure;
end package body;

library ieee;
use ieee.std_logic_1164.all;
use work.bus_model.all;

entity chain_bus is
end entity;

architecture sim of chain_bus is
  signal clk : std_logic := '0';
  signal a1, a2 : std_logic_vector(3 downto 0) := (others => 'U');
  signal d1, d2 : std_logic_vector(7 downto 0) := (others => 'U');
  signal r1, r2 : bus_t := ('0', (others => 'U'));
  signal done1, done2 : boolean := false;
begin
  clk <= not clk after 5 ns when not (done1 and done2);

  w1 : process
    constant first : std_logic_vector(7 downto 0) := x"c3";
    variable second : std_logic_vector(7 downto 0) := x"0f";
  begin
    bus_write("1010", first, "w1 first", clk, a1, d1, r1);
    bus_write(x"5", second, "w1 second", clk, a1, d1, r1);
    done1 <= true;
    wait;
  end process;

  w2 : process
    variable word : std_logic_vector(15 downto 0) := x"8142";
  begin
    wait for 22 ns;
    bus_write("0001", word(7 downto 0), "w2", clk, a2, d2, r2);
    done2 <= true;
    wait;
  end process;

  watch : process (a1, d1, r1, a2, d2, r2)
  begin
    report "a1 " & to_string(a1) & " d1 " & to_string(d1) & " r1 " & std_logic'image(r1.strobe) & to_string(r1.data) &
           " a2 " & to_string(a2) & " d2 " & to_string(d2) & " r2 " & std_logic'image(r2.strobe) & to_string(r2.data);
  end process;
end architecture;
