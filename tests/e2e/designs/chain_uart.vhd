-- A UART-like transmit model: a message and a data word as constant byte arrays, the bits
-- driven one per clock edge from a byte-array local; two transmitters wait inside it at once.
library ieee;
use ieee.std_logic_1164.all;

package uart_model is
  procedure uart_transmit(constant data : in std_logic_vector; constant msg : in string;
                          signal clk : in std_logic; signal tx : out std_logic;
                          constant scope : in string := "uart");
end package;

package body uart_model is
  procedure uart_transmit(constant data : in std_logic_vector; constant msg : in string;
                          signal clk : in std_logic; signal tx : out std_logic;
                          constant scope : in string := "uart") is
    variable frame : std_logic_vector(9 downto 0);
    variable ones : natural := 0;
  begin
    frame := '1' & data & '0';
    for i in 0 to frame'high loop
      wait until rising_edge(clk);
      tx <= frame(i);
      if frame(i) = '1' then
        ones := ones + 1;
      end if;
    end loop;
    for i in data'range loop
      wait until rising_edge(clk);
      tx <= data(i);
    end loop;
    wait until rising_edge(clk);
    tx <= '1';
    report scope & ": " & msg & " sent, " & integer'image(ones) & " ones";
  end procedure;
end package body;

library ieee;
use ieee.std_logic_1164.all;
use work.uart_model.all;

entity chain_uart is
end entity;

architecture sim of chain_uart is
  signal clk : std_logic := '0';
  signal tx_a, tx_b : std_logic := '1';
  signal done_a, done_b : boolean := false;
begin
  clk <= not clk after 5 ns when not (done_a and done_b);

  send_a : process
    variable word : std_logic_vector(7 downto 0) := x"a5";
  begin
    uart_transmit(word, "first word", clk, tx_a);
    word := x"3c";
    uart_transmit(word, "second", clk, tx_a, "uart a");
    uart_transmit(x"01", "one", clk, tx_a);
    done_a <= true;
    wait;
  end process;

  send_b : process
    constant greeting : string := "hello from b";
  begin
    wait for 12 ns;
    uart_transmit(x"ff", greeting, clk, tx_b, "uart b");
    uart_transmit("00001111", greeting(1 to 5), clk, tx_b);
    done_b <= true;
    wait;
  end process;

  watch : process (tx_a, tx_b)
  begin
    report "tx_a " & std_logic'image(tx_a) & " tx_b " & std_logic'image(tx_b);
  end process;
end architecture;
