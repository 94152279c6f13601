-- Elements and slices of array signals read by index and slice names: logic words, integer and
-- real words, records, two dimensions, descending and ascending ranges, ports over parts of
-- their actuals, a read after a drive in the same cycle, a null slice and an index out of range.
library ieee;
use ieee.std_logic_1164.all, ieee.numeric_std.all;
entity stage is
  port (d : in unsigned(7 downto 0); q : out unsigned(7 downto 0));
end entity;
architecture a of stage is
begin
  q <= (d(6 downto 0) & d(7)) + 1;
end architecture;

library ieee;
use ieee.std_logic_1164.all, ieee.numeric_std.all;
entity t is end entity;
architecture a of t is
  type words is array (natural range <>) of std_logic_vector(7 downto 0);
  type ints is array (integer range <>) of integer;
  type reals is array (1 to 3) of real;
  type pair is record
    n : integer;
    b : bit_vector(0 to 3);
  end record;
  type pairs is array (0 to 2) of pair;
  type grid is array (0 to 2, 5 downto 3) of character;
  type chain is array (0 to 3) of unsigned(7 downto 0);
  signal mem : words(0 to 3) := (x"01", x"23", x"45", x"67");
  signal up : ints(-2 to 2) := (-20, -10, 0, 10, 20);
  signal r : reals := (1.5, 2.5, 3.5);
  signal p : pairs := ((1, "0001"), (2, "0010"), (3, "0100"));
  signal g : grid := ("abc", "def", "ghi");
  signal v : std_logic_vector(15 downto 0) := x"A5C3";
  signal w : chain := (others => x"80");
begin
  s: for i in 0 to 2 generate
    st: entity work.stage port map (d => w(i), q => w(i + 1));
  end generate;

  process
    variable k : integer := 2;
    variable n : integer;
  begin
    report to_hstring(mem(k)) & " " & to_hstring(mem(k - 1)(7 downto 4)) & " " &
           std_logic'image(mem(3)(k));
    report integer'image(up(-2)) & " " & integer'image(up(k)) & " " &
           integer'image(up(-1 to 1)(0)) & " " & integer'image(up(k - 1 to k)'length);
    report real'image(r(k)) & " " & real'image(r(3));
    report integer'image(p(k).n) & " " & to_string(p(1).b) & " " & to_string(p(k).b(1 to 2));
    report character'image(g(1, 4)) & " " & character'image(g(k, 3));
    report to_hstring(v(11 downto 4)) & " " & to_string(v(k downto 0)) & " " &
           integer'image(v(7 downto 0)'left);
    wait for 1 ns;
    report to_hstring(w(3)) & " " & to_hstring(w(1)(7 downto 4));
    mem(k) <= x"FF";
    report "same cycle " & to_hstring(mem(k));
    wait for 0 ns;
    report "next cycle " & to_hstring(mem(k)) & " " & to_hstring(mem(k)(3 downto 0));
    n := up(1 to 0)'length;
    report "null slice " & integer'image(n);
    k := 7;
    report "out of range " & to_hstring(mem(k));
    wait;
  end process;
end architecture;
