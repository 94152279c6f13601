-- Buffered text that cannot be written out at the end of the run: an error, and exit code 1.
use std.textio.all;
entity endfull is end entity;
architecture a of endfull is
begin
  p: process
    file g : text open write_mode is "/dev/full";
    variable l : line;
  begin
    write(l, string'("hello"));
    writeline(g, l);
    report "written";
    wait;
  end process;
end architecture;
