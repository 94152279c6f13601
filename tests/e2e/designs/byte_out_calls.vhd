-- Procedures given std_logic_vector variables as out and inout parameters, called from a process
-- and from the body of a function the process declares (which compiled code inlines); a parity
-- reduced by a function calling itself on slices of its parameter; a procedure calling itself
-- with an out parameter. `fail_at` ends the run on an error: an index outside an inout array
-- (1), an out array of another length (2), a slice against its prefix's direction in a
-- recursive call (3), a recursion without end (4). Process q, which no form compiles (its REAL
-- and LINE), calls the same procedures from the interpreter.
library ieee;
use ieee.std_logic_1164.all;
use std.textio.all;

entity byte_out_calls is
  generic (fail_at : natural := 0);
end entity;

architecture a of byte_out_calls is
  signal parity : std_logic := '0';

  procedure bump(v : inout std_logic_vector; k : integer) is
  begin
    for i in v'range loop
      if (i + k) mod 3 = 0 then v(i) := not v(i); end if;
    end loop;
  end procedure;

  procedure poke(v : inout std_logic_vector; i : integer) is
  begin
    v(i) := 'H';
  end procedure;

  procedure give(v : out std_logic_vector(3 downto 0); k : integer) is
  begin
    v(k mod 4) := '1';
  end procedure;

  -- An out formal without bounds starts at its actual's value.
  procedure mark(v : out std_logic_vector; k : integer) is
  begin
    v(v'left) := '0';
    if k mod 2 = 0 then v(v'right) := 'Z'; end if;
  end procedure;

  function reduce(v : std_logic_vector) return std_logic is
  begin
    if v'length = 1 then return v(v'low); end if;
    return reduce(v(v'high downto v'low + v'length / 2)) xor reduce(v(v'low + v'length / 2 - 1 downto v'low));
  end function;

  function skew(v : std_logic_vector) return std_logic is
  begin
    if v'length = 1 then return v(v'low); end if;
    return v(v'high) xor skew(v(v'low to v'high - 1));
  end function;

  function endless(v : std_logic_vector) return std_logic is
  begin
    return endless(v);
  end function;

  -- The sum of n down to 1 into acc, the last term into last.
  procedure sum_down(n : natural; acc : inout integer; last : out integer) is
  begin
    if n <= 1 then
      last := n;
      return;
    end if;
    acc := (acc + n) mod 100003;
    sum_down(n - 1, acc, last);
  end procedure;
begin
  p: process
    variable v : std_logic_vector(7 downto 0) := "10110010";
    variable w : std_logic_vector(3 downto 0);
    variable wide : std_logic_vector(63 downto 0) := (others => '0');
    variable acc, last : integer := 0;
    variable s : integer := 0;
    function g(x : std_logic_vector(7 downto 0); k : integer) return integer is
      variable t : std_logic_vector(7 downto 0) := x;
      variable r : integer := 0;
    begin
      bump(t, k);
      bump(t(5 downto 2), k + 1);
      for i in t'range loop
        r := r * 2;
        if t(i) = '1' then r := r + 1; end if;
      end loop;
      return r;
    end function;
  begin
    for k in 0 to 23 loop
      bump(v, k);
      s := (s + g(v, k)) mod 100003;
      give(w, k);
      mark(v(7 downto 4), k);
      wide(k * 2) := '1';
      if reduce(v) = '1' then s := s + 1; end if;
      if reduce(wide) = '1' then s := s + 2; end if;
      acc := k;
      sum_down(k * 13, acc, last);
      s := (s + acc + last) mod 100003;
      if fail_at = 1 and k = 5 then poke(v, k + 3); end if;
      if fail_at = 2 and k = 6 then give(v, k); end if;
      if fail_at = 3 and k = 7 then s := s + std_logic'pos(skew(v)); end if;
      if fail_at = 4 and k = 8 then s := s + std_logic'pos(endless(v)); end if;
      parity <= reduce(v);
      report to_string(v) & " " & to_string(w) & " " & integer'image(s) & " " & integer'image(last);
      wait for 1 ns;
    end loop;
    sum_down(2000, acc, last);
    report integer'image(acc) & " " & integer'image(last);
    wait;
  end process;

  q: process
    variable v : std_logic_vector(7 downto 0) := "01110010";
    variable w : std_logic_vector(3 downto 0) := "0000";
    variable r : real := 1.0;
    variable l : line;
    variable acc, last : integer := 0;
  begin
    wait for 30 ns;
    for k in 0 to 5 loop
      bump(v, k);
      give(w, k);
      mark(v(5 downto 2), k);
      sum_down(k * 3, acc, last);
      r := r * 1.5;
      write(l, r);
      writeline(output, l);
      report "q " & to_string(v) & " " & to_string(w) & " " & integer'image(acc);
    end loop;
    wait;
  end process;
end architecture;
