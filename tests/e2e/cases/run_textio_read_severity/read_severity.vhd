use std.textio.all;
entity read_severity is end entity;
architecture a of read_severity is
begin
  p: process
    variable l : line; variable i : integer := 3;
  begin
    std.env.SetVhdlReadSeverity(note);
    l := new string'("x1");
    read(l, i);
    report "goes on: " & l.all;
    std.env.stop;
    report "not reached";
    wait;
  end process;
end architecture;
