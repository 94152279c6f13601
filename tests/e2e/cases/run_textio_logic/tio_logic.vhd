library ieee;
use ieee.std_logic_1164.all;
use std.textio.all;
use ieee.std_logic_textio.all;
entity tio_logic is end entity;
architecture a of tio_logic is
begin
  p: process
    variable l : line;
    variable ok : boolean;
    variable u : std_ulogic;
    variable v8 : std_logic_vector(7 downto 0);
    variable v12 : std_logic_vector(11 downto 0);
    variable v6 : std_ulogic_vector(5 downto 0);
    variable v10 : std_logic_vector(9 downto 0);
  begin
    write(l, std_ulogic'('Z')); write(l, std_logic_vector'("01XZ"), right, 6);
    write(l, std_logic_vector'("UWLH-"), left, 6); write(l, '|'); report l.all; deallocate(l);
    hwrite(l, std_logic_vector'("10100101")); write(l, ' ');
    hwrite(l, std_logic_vector'("0101X101")); write(l, ' ');
    hwrite(l, std_logic_vector'("ZZZZ0001")); write(l, ' ');
    hwrite(l, std_logic_vector'("101"), right, 3); write(l, ' ');
    owrite(l, std_logic_vector'("111000")); write(l, ' ');
    owrite(l, std_logic_vector'("1X1000"), left, 4); write(l, '|'); report l.all; deallocate(l);
    l := new string'(" 1"); read(l, u, ok); report "read u " & std_ulogic'image(u) & " " & boolean'image(ok);
    l := new string'("X"); read(l, u, ok); report "read u " & std_ulogic'image(u) & " " & boolean'image(ok);
    l := new string'("q"); read(l, u, ok); report "read u " & boolean'image(ok);
    l := new string'(" 01XZ_UWLH rest"); read(l, v8, ok);
    report "read v8 " & to_string(v8) & " " & boolean'image(ok) & " [" & l.all & "]";
    l := new string'("a5"); hread(l, v8, ok); report "hread v8 " & to_string(v8) & " " & boolean'image(ok);
    l := new string'("  F_0_0 x"); hread(l, v12, ok);
    report "hread v12 " & to_string(v12) & " " & boolean'image(ok) & " [" & l.all & "]";
    l := new string'("3fF"); hread(l, v10, ok); report "hread v10 " & to_string(v10) & " " & boolean'image(ok);
    l := new string'("7FF"); hread(l, v10, ok); report "hread v10 " & boolean'image(ok);
    l := new string'("g0"); hread(l, v8, ok); report "hread v8 " & boolean'image(ok);
    l := new string'("75"); oread(l, v6, ok); report "oread v6 " & to_string(v6) & " " & boolean'image(ok);
    l := new string'("X7"); oread(l, v6, ok); report "oread v6 " & to_string(v6) & " " & boolean'image(ok);
    report "to_hstring " & to_hstring(std_logic_vector'("110101")) & " " & to_ostring(std_logic_vector'("110101"))
      & " " & to_string(std_logic_vector'("1Z0")) & " " & to_hstring(std_logic_vector'("1X00"));
    wait;
  end process;
end architecture;
