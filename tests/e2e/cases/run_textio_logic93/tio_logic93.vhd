library ieee;
use ieee.std_logic_1164.all;
use std.textio.all;
use ieee.std_logic_textio.all;
entity tio_logic93 is end entity;
architecture a of tio_logic93 is
begin
  p: process
    variable l : line;
    variable ok : boolean;
    variable u : std_ulogic;
    variable v8 : std_logic_vector(7 downto 0);
    variable v12 : std_logic_vector(11 downto 0);
    variable v6 : std_ulogic_vector(5 downto 0);
  begin
    write(l, std_ulogic'('Z')); write(l, std_logic_vector'("01XZ"), right, 6);
    write(l, std_logic_vector'("UWLH-"), left, 6); write(l, '|'); report l.all; deallocate(l);
    hwrite(l, std_logic_vector'("10100101")); write(l, ' ');
    owrite(l, std_logic_vector'("111000")); write(l, ' ');
    hwrite(l, std_logic_vector'("00001111"), left, 4); write(l, '|'); report l.all; deallocate(l);
    l := new string'(" 1"); read(l, u, ok); report "read u " & std_ulogic'image(u) & " " & boolean'image(ok);
    l := new string'("q"); read(l, u, ok); report "read u " & boolean'image(ok);
    l := new string'(" 01XZUWLH rest"); read(l, v8, ok);
    report "read v8 " & boolean'image(ok) & " [" & l.all & "]";
    l := new string'("a5"); hread(l, v8, ok); report "hread v8 " & boolean'image(ok) & " " & boolean'image(v8 = "10100101");
    l := new string'("  F00 x"); hread(l, v12, ok);
    report "hread v12 " & boolean'image(ok) & " [" & l.all & "]";
    l := new string'("75"); oread(l, v6, ok); report "oread v6 " & boolean'image(ok) & " " & boolean'image(v6 = "111101");
    wait;
  end process;
end architecture;
