-- Procedures taking byte arrays, called from a compiled process: whole locals, slices, string
-- literals and signals, null arrays, a constrained formal given another length (the interpreter
-- reports it), and a callee whose body relies on the length it was compiled for.
library ieee;
use ieee.std_logic_1164.all;
entity pbytes is
  generic (which : natural := 0);
end entity;
architecture a of pbytes is
  signal clk : bit := '0';
  signal bus_s : std_logic_vector(7 downto 0) := x"A5";
  procedure ones(v : in std_logic_vector; n : out natural) is
    variable c : natural := 0;
  begin
    for i in v'range loop
      if v(i) = '1' then
        c := c + 1;
      end if;
    end loop;
    n := c;
  end procedure;
  procedure weigh(s : in string; k : in integer; total : inout integer) is
  begin
    for i in s'range loop
      total := total + character'pos(s(i)) * k;
    end loop;
    total := total + s'left * 1000 + s'length * 100;
  end procedure;
  procedure nibble(v : in std_logic_vector(3 downto 0); n : out natural) is
  begin
    n := 0;
    if v(3) = '1' then
      n := 8;
    end if;
  end procedure;
begin
  clk <= not clk after 5 ns when now < 60 ns;

  p: process (clk)
    variable v : std_logic_vector(15 downto 0) := x"00F1";
    variable s : string(1 to 5) := "hello";
    variable empty : string(4 to 3);
    variable n, m, t : integer := 0;
  begin
    if clk = '1' then
      v := v(14 downto 0) & v(15);
      ones(v, n);
      ones(v(7 downto 4), m);
      t := 0;
      weigh(s, n, t);
      weigh("ab", 2, t);
      weigh(empty, 7, t);
      weigh(s(2 to 3), m, t);
      s(1) := character'val(character'pos(s(1)) + 1);
      ones(bus_s, m);
      nibble(v(11 downto 8), n);
      report integer'image(n) & " " & integer'image(m) & " " & integer'image(t) & " " & s;
      if which = 1 and t > 0 then
        nibble(v(11 downto 9), n);
      end if;
    end if;
  end process;
end architecture;
