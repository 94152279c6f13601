-- Partially constrained subtypes constrained further where they are still open: the element
-- constraint given before stays (16 bits), at every level.
library ieee;
use ieee.std_logic_1164.all;
entity refined is end entity;
architecture a of refined is
  type data_array is array (natural range <>) of std_logic_vector;
  subtype data16 is data_array(open)(15 downto 0);
  type rec is record f : data16; end record;
  signal s1 : data16(0 to 1)(open);
  type mem is array (natural range <>) of data_array;
  subtype m16 is mem(open)(open)(15 downto 0);
  signal m : m16(0 to 1)(0 to 3);
  type rarr is array (natural range <>) of rec;
  signal ra : rarr(0 to 2)(f(0 to 1));
  subtype rec2 is rec(f(0 to 1));
  signal rr : rec(f(0 to 1)(open));
begin
  process begin
    report "s1 " & integer'image(s1'length) & " " & integer'image(s1(0)'length);
    report "m " & integer'image(m'length) & " " & integer'image(m(0)'length) & " " & integer'image(m(0)(0)'length);
    report "ra " & integer'image(ra'length) & " " & integer'image(ra(0).f'length) & " " & integer'image(ra(0).f(0)'length);
    report "rr " & integer'image(rr.f'length) & " " & integer'image(rr.f(0)'length);
    wait;
  end process;
end architecture;
