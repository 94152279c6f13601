-- Buffered text that cannot be written out when the file is closed: an error at the close.
use std.textio.all;
entity full is end entity;
architecture a of full is
begin
  p: process
    file g : text;
    variable l : line;
    variable st : file_open_status;
  begin
    file_open(st, g, "/dev/full", write_mode);
    report file_open_status'image(st);
    write(l, string'("hello"));
    writeline(g, l);
    file_close(g);
    report "not reached";
    wait;
  end process;
end architecture;
