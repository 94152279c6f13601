-- Files opened by their declarations (in a package, an architecture, a function and a
-- procedure) and by FILE_OPEN; a subprogram's own files are closed when it returns, and
-- APPEND_MODE adds to what a file holds.
use std.textio.all;
package logs is
  file pkg_log : text open write_mode is "pkg.txt";
end package;

use std.textio.all;
use work.logs.all;
entity declared is end entity;
architecture a of declared is
  file arch_log : text open write_mode is "arch.txt";

  impure function log_in_function(s : string) return natural is
    file f : text open append_mode is "func.txt";
  begin
    write(f, s & LF);
    return s'length;
  end function;

  procedure log_in_procedure(s : string) is
    file f : text;
  begin
    file_open(f, "proc.txt", append_mode);
    write(f, s & LF);
  end procedure;

  -- Reports what file `name` holds, line feeds shown as '|'.
  procedure show(name : string) is
    file f : text open read_mode is name;
    variable c : string(1 to 1);
    variable seen : string(1 to 64);
    variable n : natural := 0;
    variable len : natural;
  begin
    while not endfile(f) loop
      read(f, c, len);
      n := n + 1;
      seen(n) := c(1);
      if c(1) = LF then
        seen(n) := '|';
      end if;
    end loop;
    report name & ": " & seen(1 to n);
  end procedure;
begin
  p: process
    variable n : natural;
  begin
    n := log_in_function("one");
    n := log_in_function("two");
    show("func.txt");
    log_in_procedure("three");
    log_in_procedure("four");
    show("proc.txt");

    write(pkg_log, string'("package" & LF));
    show("pkg.txt");
    flush(pkg_log);
    show("pkg.txt");

    write(arch_log, string'("architecture" & LF));
    file_close(arch_log);
    show("arch.txt");
    file_open(arch_log, "arch.txt", append_mode);
    write(arch_log, string'("again" & LF));
    file_close(arch_log);
    show("arch.txt");
    file_open(arch_log, "arch.txt", write_mode);
    file_close(arch_log);
    show("arch.txt");
    wait;
  end process;
end architecture;
