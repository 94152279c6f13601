-- Forms the LRM refuses and other simulators accept: with --compat each is a warning naming
-- its rule, and the run computes what they compute.
entity inverter is
  port (o : out bit_vector; i : in bit_vector; clk : in bit := '1');
end;

architecture a of inverter is
  attribute role : string;
  attribute role of clk : signal is "clock";
begin
  o <= not i;
  process begin
    report "role of clk: " & clk'role;
    wait;
  end process;
end;

-- In a generic package the forms are reported once, with the package's own text.
package generic_bounds is
  generic (offset : integer);
  type matrix is array (natural range <>, natural range <>) of bit;
  function second_low(x : matrix) return integer;
end;

package body generic_bounds is
  function second_low(x : matrix) return integer is
  begin
    return x'range(2)'low + string'low + offset;
  end;
end;

use std.textio.all;

entity tb is end;

architecture a of tb is
  package bounds is new work.generic_bounds generic map (offset => 10);
  signal bm : bounds.matrix(0 to 1, 3 to 4);
  type matrix is array (natural range <>, natural range <>) of bit;
  type words is array (0 to 3) of bit_vector(7 downto 0);
  signal m : matrix(2 to 5, 0 to 3);
  signal w : words;
  signal a, b, c : bit_vector(3 downto 0) := "0011";

  function inv(x : bit_vector) return bit_vector is
  begin
    return not x;
  end;

  procedure say(s : string) is
    variable l : line;
  begin
    write(l, s);
    writeline(output, l);
  end;

  function twice(x : integer) return integer is
  begin
    say("twice(" & integer'image(x) & ")");
    return 2 * x;
  end;

  function shout(x : integer) return integer is
    variable l : line;
  begin
    write(l, "shout(" & integer'image(x) & ")");
    writeline(output, l);
    return x;
  end;

  function low_of_type(x : bit_vector) return integer is
  begin
    return bit_vector'low;
  end;
begin
  u1 : entity work.inverter port map (inv(o) => b, i => a);
  u2 : entity work.inverter port map (o => c, i => inv(a));

  process begin
    wait for 100ns;
    report "now " & time'image(now);
    report "m'range(1)'low " & integer'image(m'range(1)'low) &
           ", m'reverse_range(2)'left " & integer'image(m'reverse_range(2)'left) &
           ", m'range(2)'length " & integer'image(m'range(2)'length);
    report "w(5)'left " & integer'image(w(5)'left) & ", w(7)'length " & integer'image(w(7)'length);
    report "bit_vector'low " & integer'image(low_of_type("01")) &
           ", string'low " & integer'image(string'low) &
           ", string'ascending " & boolean'image(string'ascending);
    report "twice " & integer'image(twice(21)) & " " & integer'image(twice(21)) & ", shout " &
           integer'image(shout(5));
    report "b " & to_string(b) & ", c " & to_string(c) & ", in an instance " &
           integer'image(bounds.second_low(bm));
    wait;
  end process;
end;
