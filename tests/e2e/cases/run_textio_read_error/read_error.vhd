use std.textio.all;
entity read_error is end entity;
architecture a of read_error is
begin
  p: process
    variable l : line;
    variable i : integer;
    variable ok : boolean;
  begin
    l := new string'("12 abc");
    read(l, i);
    read(l, i, ok);
    report "read with GOOD: " & boolean'image(ok) & ", the line keeps [" & l.all & "]";
    read(l, i);
    report "not reached";
    wait;
  end process;
end architecture;
