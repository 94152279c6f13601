-- Conversions of enumeration, boolean, character and physical values to their own type or a
-- subtype of it, in function and process code; a value outside the subtype (bad_at) fails.
library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;

entity same_type_conversions is
  generic (bad_at : integer := -1);
end entity;

architecture a of same_type_conversions is
  subtype lower is character range 'a' to 'z';
  subtype short is time range 0 ns to 100 ns;
  type state is (idle, load, run, done);
  subtype active is state range load to run;

  function match_f(input, pattern : std_ulogic_vector) return boolean is
    variable match_v : boolean := true;
  begin
    for i in input'range loop
      if pattern(i) = '1' or pattern(i) = '0' then
        match_v := match_v and boolean(pattern(i) = input(i));
      end if;
    end loop;
    return match_v;
  end function;

  function lowered(c : character) return character is
  begin
    return lower(c);
  end function;

  signal x : std_ulogic_vector(7 downto 0);
begin
  process
    variable hits, acts : integer := 0;
    variable c : character;
    variable s : state;
    variable t : time := 0 ns;
  begin
    for k in 0 to 399 loop
      x <= std_ulogic_vector(to_unsigned(k mod 256, 8));
      wait for 1 ns;
      if match_f(x, "1-0-1--1") then
        hits := hits + 1;
      end if;
      c := character'val(character'pos('a') + k mod 26);
      if k = bad_at then
        c := 'A';
      end if;
      c := lowered(c);
      s := state'val(1 + k mod 2);
      s := active(s);
      if s = run then
        acts := acts + 1;
      end if;
      t := short(time(t + 1 ps));
      if std_ulogic(x(0)) = '1' and boolean(k mod 100 = 99) then
        report integer'image(hits) & " " & integer'image(acts) & " " & character'image(c) & " " &
               time'image(t);
      end if;
    end loop;
    wait;
  end process;
end architecture;
