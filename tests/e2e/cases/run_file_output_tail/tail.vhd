-- Text written to the standard output without a final line feed is not lost: FILE_CLOSE
-- passes it on, and so does the end of the run.
use std.textio.all;
entity tail is end entity;
architecture a of tail is
begin
  p: process
  begin
    write(output, string'("a" & LF & "b, written last without a line feed"));
    wait;
  end process;

  q: process
    file f : text open write_mode is "STD_OUTPUT";
  begin
    wait for 1 ns;
    write(f, string'("c, closed without a line feed"));
    file_close(f);
    wait;
  end process;
end architecture;
