-- Byte arrays read and replaced as a whole inside loops, beside element reads and writes,
-- slices and operations the interpreter makes: every read sees the array's latest value.
library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;
use std.textio.all;

entity views is
end entity;

architecture a of views is
  -- Made by the interpreter (its line operations are not compiled).
  function twist(x : unsigned) return unsigned is
    variable l : line;
  begin
    write(l, string'("x"));
    deallocate(l);
    return x rol 3;
  end function;

  function same(x : unsigned) return unsigned is
    variable l : line;
  begin
    write(l, string'("x"));
    deallocate(l);
    return x;
  end function;
begin
  -- The runaway loop's body, bounded: 100 additions a pass.
  counting: process
    variable u : unsigned(31 downto 0) := (others => '0');
  begin
    for pass in 1 to 50 loop
      for i in 1 to 100 loop
        u := u + 1;
      end loop;
    end loop;
    report "counting " & to_hstring(u);
    wait;
  end process;

  -- Whole reads into another variable and through to_integer, a replacement made by the
  -- interpreter, and a copy it shares with the array before compiled code replaces it.
  mixed: process
    variable u, v, w : unsigned(15 downto 0) := x"0001";
    variable n : integer := 0;
  begin
    for i in 1 to 40 loop
      u := u + 1;
      u := twist(u);
      v := u;
      w := same(u);
      u := u + 3;
      n := n + to_integer(v(3 downto 0)) + to_integer(w(15 downto 12));
      if u = w then n := n + 1000; end if;
      n := n + 1; n := n - 1; n := n + 2; n := n - 2; n := n + 1; n := n - 1; n := n + 2; n := n - 2;
      n := n + 1; n := n - 1; n := n + 2; n := n - 2; n := n + 1; n := n - 1; n := n + 2; n := n - 2;
    end loop;
    report "mixed " & to_hstring(u) & " " & to_hstring(v) & " " & to_hstring(w) & " " & integer'image(n);
    wait;
  end process;

  -- Element writes and whole reads of one array, and slices of it read into another.
  elements: process
    variable s : std_logic_vector(7 downto 0) := x"00";
    variable t : std_logic_vector(7 downto 0) := x"FF";
    variable n : integer := 0;
  begin
    for i in 0 to 23 loop
      s(i mod 8) := not s(i mod 8);
      t := t xor s;
      t(3 downto 0) := s(7 downto 4);
      if s = t then n := n + 1; end if;
      n := n + to_integer(unsigned(t));
      n := n + 1; n := n - 1; n := n + 2; n := n - 2; n := n + 1; n := n - 1; n := n + 2; n := n - 2;
      n := n + 1; n := n - 1; n := n + 2; n := n - 2; n := n + 1; n := n - 1; n := n + 2; n := n - 2;
    end loop;
    report "elements " & to_hstring(s) & " " & to_hstring(t) & " " & integer'image(n);
    wait;
  end process;

  -- Nested loops: the outer one replaces the array the inner one reads and replaces.
  nested: process
    variable u : unsigned(11 downto 0) := x"001";
    variable b : bit_vector(3 downto 0) := "0001";
    variable n : integer := 0;
  begin
    for i in 1 to 12 loop
      u := u + i;
      b := b rol 1;
      for j in 1 to 5 loop
        u := u + j;
        b := not b;
        n := n + to_integer(u) mod 97;
      end loop;
      u := shift_left(u, 1);
    end loop;
    report "nested " & to_hstring(u) & " " & to_string(b) & " " & integer'image(n);
    wait;
  end process;
end architecture;
