package gen_kinds is
  type state is (idle, busy, \Done\);
  type big is range -9223372036854775807 - 1 to 9223372036854775807;
  type pair is record
    n : integer;
    b : bit;
  end record;
end package;

entity cell is
  generic (name : string := "cell"; k : integer := 0);
  port (o : out integer);
end entity;
architecture rtl of cell is begin o <= k + 1000 * name'length; end architecture;

library ieee;
use ieee.std_logic_1164.all;
use work.gen_kinds.all;
entity top is
  generic (
    i : integer := 0;
    low : big := 0;
    r : real := 0.0;
    t : time := 0 ns;
    st : state := idle;
    c : character := 'a';
    sl : std_logic := 'U';
    b : boolean := false;
    s : string := "none";
    v : std_logic_vector(7 downto 0) := x"00";
    iv : integer_vector := (0, 0);
    rec : pair := (0, '0'));
end entity;
architecture a of top is
  signal outs : integer_vector(0 to 1);
begin
  g: for j in 0 to 1 generate
    u: entity work.cell port map (o => outs(j));
  end generate;
  check: process
  begin
    report "integers " & integer'image(i) & " " & big'image(low);
    report "real*1000 " & integer'image(integer(r * 1000.0)) & ", time in ps " & integer'image(t / 1 ps);
    report "enumerations " & state'image(st) & " " & character'image(c) & " " &
           std_logic'image(sl) & " " & boolean'image(b);
    report "string [" & s & "] vector " & to_string(v) & " left " & integer'image(v'left);
    report "integer_vector " & integer'image(iv'length) & " " & integer'image(iv(iv'left)) & " " &
           integer'image(iv(iv'right)) & ", record " & integer'image(rec.n) & " " & bit'image(rec.b);
    wait for 1 ns;
    report "cells " & integer'image(outs(0)) & " " & integer'image(outs(1));
    wait;
  end process;
end architecture;
