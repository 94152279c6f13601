-- A bus model taking a function's result of several lengths and bounds: a package constant (the
-- callee's code gives that return back), the whole parameter, a concatenation.
library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;

package bounds_pkg is
  constant DEF : std_logic_vector(4 to 7);
  function pick(x : std_logic_vector; n : natural) return std_logic_vector;
  procedure put(constant data : in std_logic_vector; constant msg : in string; signal clk : in std_logic;
                signal d : out std_logic_vector);
end package;

package body bounds_pkg is
  constant DEF : std_logic_vector(4 to 7) := std_logic_vector(to_unsigned(5, 4));

  function pick(x : std_logic_vector; n : natural) return std_logic_vector is
  begin
    if n = 0 then return DEF; end if;
    if n = 1 then return x & x(x'left downto x'left - 1); end if;
    return x;
  end function;

  procedure put(constant data : in std_logic_vector; constant msg : in string; signal clk : in std_logic;
                signal d : out std_logic_vector) is
  begin
    wait until rising_edge(clk);
    d <= std_logic_vector(resize(unsigned(data), d'length));
    report msg & ": " & to_string(data) & " " & integer'image(data'left) & " " & integer'image(data'right);
  end procedure;
end package body;

library ieee;
use ieee.std_logic_1164.all;
use work.bounds_pkg.all;

entity bounds is
end entity;

architecture a of bounds is
  signal clk : std_logic := '0';
  signal d : std_logic_vector(11 downto 0);
  signal done : boolean := false;
begin
  clk <= not clk after 5 ns when not done;
  p: process
    variable v : std_logic_vector(7 downto 0) := x"A7";
  begin
    for i in 1 to 7 loop
      put(pick(v, i mod 3), "part", clk, d);
      v := v(6 downto 0) & v(7);
    end loop;
    done <= true;
    wait;
  end process;
end architecture;

-- resize to a run-time length: wider, narrower, the same; signed keeps its sign; a null result
-- is the interpreter's.
library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;

entity resized is
end entity;

architecture a of resized is
  signal clk : std_logic := '0';
  signal done : boolean := false;
begin
  clk <= not clk after 5 ns when not done;
  p: process
    procedure put_u(constant data : in unsigned; constant msg : in string) is
    begin
      wait until rising_edge(clk);
      report msg & ": " & to_string(data) & " " & integer'image(data'left) & " " & integer'image(data'right);
    end procedure;
    procedure put_s(constant data : in signed; constant msg : in string) is
    begin
      wait until falling_edge(clk);
      report msg & ": " & to_string(data) & " " & integer'image(data'length);
    end procedure;
    variable u : unsigned(5 downto 0) := "1X1101";
    variable s : signed(0 to 5) := "110110";
    variable n : natural := 2;
  begin
    for i in 1 to 4 loop
      put_u(resize(u, n), "unsigned");
      put_s(resize(s, n), "signed");
      put_s(resize(s(2 to 5), n + 1), "positive");
      n := n + 2;
    end loop;
    n := 0;
    put_u(resize(u, n), "null");
    put_s(resize(s, 1), "one");
    done <= true;
    wait;
  end process;
end architecture;
