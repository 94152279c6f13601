-- Record results of inlined calls: a function nested in a function and one nested in a process,
-- their returns (aggregates, positional and named, with a byte-array field) written into the
-- caller's record local. `fail_at` = 1 makes a returned natural field negative inside the
-- inlined body.
library ieee;
use ieee.std_logic_1164.all;
entity inlined_record_results is
  generic (fail_at : natural := 0);
end entity;
architecture a of inlined_record_results is
  type pair_t is record
    x : integer;
    n : natural;
    l : std_logic_vector(3 downto 0);
  end record;
  function walk(start, by, fail : integer) return integer is
    function mkp(x : integer; n : integer) return pair_t is
    begin
      if x > n then
        return (x - n, n, "0011");
      end if;
      return (x => x, n => n + 1, l => "1100");
    end function;
    variable q : pair_t := (start, 1, "0000");
    variable s : integer := 0;
  begin
    for i in 1 to 8 loop
      q := mkp(q.x + i * by, q.n mod 5 - fail * i);
      s := s + q.x + q.n;
      if q.l(0) = '1' then
        s := s + 1;
      end if;
    end loop;
    return s;
  end function;
begin
  run: process
    function near(x : integer) return pair_t is
    begin
      if x mod 4 = 0 then
        return (x => x / 4, n => 2, l => "1001");
      end if;
      return (x, x mod 3, "0110");
    end function;
    variable s : integer := 0;
    variable r : pair_t := (0, 0, "0000");
  begin
    for i in 1 to 30 loop
      r := near(i + r.n);
      s := (s + walk(i, i mod 3, fail_at) + r.x + r.n) mod 100000;
      if i mod 10 = 5 then
        report integer'image(i) & ": " & integer'image(s) & " " & to_string(r.l);
      end if;
    end loop;
    wait;
  end process;
end architecture;
