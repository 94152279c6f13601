-- A file name holding a NUL names no file: the system would open the name cut at the NUL.
use std.textio.all;
entity nulf is end entity;
architecture a of nulf is
  procedure declared is
    file h : text open write_mode is "a" & nul & "b.txt";
  begin
  end procedure;
begin
  p: process
    file f : text;
    variable st : file_open_status;
  begin
    file_open(st, f, "a" & nul & ".txt", write_mode);
    report file_open_status'image(st);
    file_open(st, f, "a" & nul & ".txt", read_mode);
    report file_open_status'image(st);
    declared;
    report "not reached";
    wait;
  end process;
end architecture;
