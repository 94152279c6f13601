-- Case statements in compiled functions: std_ulogic literals with others, integer ranges in
-- both directions, a null range, an enumeration covered without others, a case inside a loop
-- over a vector; lookup tables of one and two dimensions, one in a package; called from a
-- compiled loop. A value outside the subtype a case covers without others (the interpreter
-- reports it at the assignment) ends the run.
package tables is
  type primes_t is array (1 to 8) of natural;
  constant primes : primes_t := (2, 3, 5, 7, 11, 13, 17, 19);
end package;

library ieee;
use ieee.std_logic_1164.all;
use work.tables.all;
entity function_cases is end entity;
architecture a of function_cases is
  type color is (red, green, blue, black);
  subtype small is integer range 0 to 3;
  type table_t is array (std_ulogic, std_ulogic) of boolean;
  constant tbl : table_t := (
    '-' => (others => true),
    '0' => ('0' | 'L' | '-' => true, others => false),
    '1' => ('1' | 'H' | '-' => true, others => false),
    others => (others => false));
  type weights_t is array (natural range 9 downto 2) of natural;
  constant weights : weights_t := (3, 1, 4, 1, 5, 9, 2, 6);
  function matches(l, r : std_ulogic_vector) return boolean is
  begin
    for i in l'range loop
      if not tbl(l(i), r(i)) then return false; end if;
    end loop;
    return true;
  end function;
  function unknown(s : std_ulogic) return boolean is
  begin
    case s is
      when 'U' | 'X' | 'Z' | 'W' | '-' => return true;
      when others => null;
    end case;
    return false;
  end function;
  function unknowns(v : std_ulogic_vector) return integer is
    variable n : integer := 0;
  begin
    for i in v'range loop
      case v(i) is
        when '0' | 'L' => n := n + 1;
        when '1' | 'H' => n := n + 10;
        when others => n := n + 100;
      end case;
    end loop;
    return n;
  end function;
  function band(n : integer) return integer is
  begin
    case n is
      when integer'low to -1 => return -1;
      when 0 => return 0;
      when 10 downto 1 => return 1;
      when 20 to 19 => return 5;
      when 11 to 99 | 200 => return 2;
      when others => return 3;
    end case;
  end function;
  function warm(c : color) return integer is
    variable r : integer := 0;
  begin
    case c is
      when red => r := 10;
      when green | blue => r := 20;
      when black => r := primes(2 * color'pos(c) + 2);
    end case;
    return r + color'pos(c);
  end function;
  function pick(n : integer) return integer is
    variable s : small;
  begin
    s := n;
    case s is
      when 0 | 1 => return 7;
      when 2 to 3 => return 9;
    end case;
  end function;
begin
  p: process
    variable v : std_ulogic_vector(7 downto 0) := "01XZ1HL-";
    variable acc : integer := 0;
  begin
    for i in -30 to 230 loop
      v := v(6 downto 0) & v(7);
      acc := (acc * 3 + unknowns(v) + band(i) + warm(color'val(abs i mod 4)) + pick(abs i mod 4)) mod 1000003;
      if unknown(v(0)) then acc := acc + 1; end if;
      if matches("-1-0----", v) then acc := acc + weights(2 + abs i mod 8); end if;
      if i mod 50 = 0 then report integer'image(i) & " " & integer'image(acc); end if;
    end loop;
    report integer'image(pick(4));
    wait;
  end process;
end architecture;
