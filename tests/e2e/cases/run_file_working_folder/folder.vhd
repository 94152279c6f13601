-- Relative file names are taken against the simulation's working folder, which
-- DIR_WORKINGDIR changes (the process's own folder stays where it is).
use std.textio.all;
use std.env.all;
entity folder is end entity;
architecture a of folder is
begin
  p: process
    file f : text;
    variable l : line;
    variable cs : dir_create_status;
    variable st : dir_open_status;
  begin
    dir_createdir("sub", cs);
    dir_workingdir("sub", st);
    file_open(f, "inside.txt", write_mode);
    write(l, string'("written inside sub"));
    writeline(f, l);
    file_close(f);
    file_open(f, "inside.txt", read_mode);
    readline(f, l);
    file_close(f);
    report "read back: " & l.all;
    wait;
  end process;
end architecture;
