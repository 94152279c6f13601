-- Bus models taking addresses as to_unsigned(x, w) results, w a generic, a signal's length or a
-- variable: two processes inside the same procedure with different widths, a value that does
-- not fit (the package's warning) and one outside the formal's subtype (an error at the call);
-- a function's result of run-time length, passed with the bounds its return gave.
library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;

package sized_pkg is
  function widen(x : std_logic_vector; n : natural) return std_logic_vector;
  procedure bus_write(constant addr : in unsigned; constant data : in std_logic_vector;
                      constant msg : in string; signal clk : in std_logic;
                      signal a : out unsigned; signal d : out std_logic_vector);
  procedure bus_write(constant addr : in signed; constant msg : in string; signal clk : in std_logic;
                      signal a : out unsigned);
end package;

package body sized_pkg is
  function widen(x : std_logic_vector; n : natural) return std_logic_vector is
    variable r : std_logic_vector(n - 1 downto 0) := (others => '0');
  begin
    for i in 0 to x'length - 1 loop
      if i < n then r(i) := x(x'high - i); end if;
    end loop;
    return r;
  end function;

  procedure bus_write(constant addr : in unsigned; constant data : in std_logic_vector;
                      constant msg : in string; signal clk : in std_logic;
                      signal a : out unsigned; signal d : out std_logic_vector) is
  begin
    wait until rising_edge(clk);
    a <= resize(addr, a'length);
    d <= data;
    wait until rising_edge(clk);
    report msg & ": " & to_string(addr) & " (" & integer'image(addr'left) & " downto " &
           integer'image(addr'right) & ") " & to_string(data);
  end procedure;

  procedure bus_write(constant addr : in signed; constant msg : in string; signal clk : in std_logic;
                      signal a : out unsigned) is
  begin
    wait until falling_edge(clk);
    a <= unsigned(resize(addr, a'length));
    report msg & ": " & to_string(addr) & " " & integer'image(addr'length);
  end procedure;
end package body;

library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;
use work.sized_pkg.all;

entity sized is
  generic (W : natural := 5);
end entity;

architecture a of sized is
  signal clk : std_logic := '0';
  signal addr1, addr2 : unsigned(7 downto 0);
  signal narrow : unsigned(3 downto 0);
  signal data1, data2 : std_logic_vector(7 downto 0);
  signal done : boolean := false;
begin
  clk <= not clk after 5 ns when not done;

  p1: process
    procedure write(constant x : in natural; constant d : in std_logic_vector; constant msg : in string) is
    begin
      bus_write(to_unsigned(x, W), d, msg, clk, addr1, data1);
    end procedure;
    procedure write_narrow(constant x : in natural; constant msg : in string) is
    begin
      bus_write(to_unsigned(x, narrow'length), x"C3", msg, clk, addr1, data1);
    end procedure;
    variable n : natural := 3;
  begin
    write(3, x"A5", "generic width");
    write(17, x"5A", "generic width again");
    write_narrow(9, "signal's length");
    bus_write(to_unsigned(9, n), x"0F", "variable width", clk, addr1, data1);
    n := 6;
    bus_write(to_unsigned(40, n), x"F0", "wider", clk, addr1, data1);
    bus_write(to_signed(-3, n), "signed", clk, addr1);
    n := 2;
    bus_write(to_unsigned(5, n), x"81", "truncated", clk, addr1, data1);
    wait for 20 ns;
    done <= true;
    wait;
  end process;

  p2: process
    variable w : natural := 2;
    variable dw : natural := 8;
  begin
    wait for 7 ns;
    for i in 1 to 3 loop
      bus_write(to_unsigned(i, w), widen("1011", dw), "other", clk, addr2, data2);
      w := w + 3;
    end loop;
    wait;
  end process;
end architecture;

library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;
use work.sized_pkg.all;

entity sized_error is
end entity;

architecture a of sized_error is
  signal clk : std_logic := '0';
  signal addr : unsigned(7 downto 0);
  signal data : std_logic_vector(7 downto 0);
begin
  clk <= not clk after 5 ns;

  p: process
    variable v : integer := 2;
    variable n : natural := 4;
  begin
    for i in 1 to 3 loop
      bus_write(to_unsigned(v, n), x"00", "held", clk, addr, data);
      v := v - 2;
    end loop;
    wait;
  end process;
end architecture;
