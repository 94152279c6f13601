use std.textio.all;
entity read_error19 is end entity;
architecture a of read_error19 is
begin
  p: process
    variable l : line;
    variable t : time := 5 ns;
    variable v : bit_vector(3 downto 0) := "0110";
  begin
    l := new string'("a very long line that does not start with a time value at all");
    read(l, t);
    report "t = " & time'image(t) & ", the line keeps " & integer'image(l'length) & " characters";
    deallocate(l);
    l := new string'("01_");
    read(l, v);
    report "v = " & to_string(v) & " [" & l.all & "]";
    deallocate(l);
    write(l, 3.25, "%.3f"); write(l, '|'); write(l, 1234.5, "%e"); write(l, '|');
    write(l, 0.5, "%g"); write(l, '|'); write(l, string'("x"), right, 3);
    report l.all;
    wait;
  end process;
end architecture;
