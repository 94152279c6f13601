-- A transcript package and a logger object: lines written through procedures and methods to
-- OUTPUT, to a file opened and closed while the design runs, and to both; a second process
-- writes between them.
use std.textio.all;
package transcript is
  procedure wline(buf : inout line);
  procedure say(s : string);
  procedure open_log(name : string);
  procedure close_log;
  procedure set_mirror(a : boolean);
end package;

package body transcript is
  type flag_t is protected
    procedure set(a : boolean);
    impure function get return boolean;
  end protected;
  type flag_t is protected body
    variable v : boolean := false;
    procedure set(a : boolean) is
    begin
      v := a;
    end procedure;
    impure function get return boolean is
    begin
      return v;
    end function;
  end protected body;
  shared variable opened : flag_t;
  shared variable mirror : flag_t;
  file log_file : text;

  procedure open_log(name : string) is
  begin
    file_open(log_file, name, write_mode);
    opened.set(true);
  end procedure;
  procedure close_log is
  begin
    if opened.get then
      file_close(log_file);
    end if;
    opened.set(false);
  end procedure;
  procedure set_mirror(a : boolean) is
  begin
    mirror.set(a);
  end procedure;
  procedure wline(buf : inout line) is
  begin
    if not opened.get then
      writeline(output, buf);
    elsif mirror.get then
      tee(log_file, buf);
    else
      writeline(log_file, buf);
    end if;
  end procedure;
  procedure say(s : string) is
    variable buf : line;
  begin
    write(buf, s);
    wline(buf);
  end procedure;
end package body;

use std.textio.all;
package logging is
  type logger_t is protected
    procedure set_name(s : string);
    procedure log(s : string; n : integer);
    procedure note(s : string);
    procedure to_file(a : boolean);
    procedure open_file(name : string);
    procedure close_file;
    procedure spill(s : string);
    impure function count return integer;
  end protected;
end package;

package body logging is
  file side_file : text;
  type logger_t is protected body
    variable name : line;
    variable lines : integer := 0;
    variable filed : boolean := false;
    procedure set_name(s : string) is
    begin
      deallocate(name);
      name := new string'(s);
    end procedure;
    procedure log(s : string; n : integer) is
      variable buf : line;
    begin
      lines := lines + 1;
      write(buf, s);
      write(buf, string'(" = "));
      write(buf, n, right, 4);
      if filed then
        tee(side_file, buf);
      else
        writeline(output, buf);
      end if;
    end procedure;
    -- The object's own LINE in the text: left to the interpreter.
    procedure note(s : string) is
      variable buf : line;
    begin
      lines := lines + 1;
      write(buf, name.all & ": " & s);
      writeline(output, buf);
    end procedure;
    procedure to_file(a : boolean) is
    begin
      filed := a;
    end procedure;
    procedure open_file(name : string) is
    begin
      file_open(side_file, name, write_mode);
    end procedure;
    procedure close_file is
    begin
      file_close(side_file);
    end procedure;
    -- Written to the side file whether it is open or not.
    procedure spill(s : string) is
      variable buf : line;
    begin
      write(buf, s);
      writeline(side_file, buf);
    end procedure;
    impure function count return integer is
    begin
      return lines;
    end function;
  end protected body;
end package body;

use std.textio.all;
use work.transcript.all;
use work.logging.all;
entity method_lines is
  generic (which : integer := 0);
end entity;

architecture a of method_lines is
  shared variable lg : logger_t;
begin
  main : process
    variable l : line;
  begin
    lg.set_name("main");
    for i in 1 to 10 loop
      if i = 3 then open_log("transcript.txt"); end if;
      if i = 5 then set_mirror(true); end if;
      if i = 7 then close_log; set_mirror(false); end if;
      if i = 4 then lg.open_file("side.txt"); lg.to_file(true); end if;
      if i = 8 then lg.close_file; lg.to_file(false); end if;
      write(l, string'("step "));
      write(l, i);
      wline(l);
      assert l /= null and l'length = 0 report "wline left text" severity failure;
      say("said " & integer'image(i));
      lg.log("count", lg.count);
      if i mod 3 = 0 then lg.note("third"); end if;
      if which = 1 and i = 9 then lg.spill("after close"); end if;
      wait for 10 ns;
    end loop;
    report "lines " & integer'image(lg.count);
    wait;
  end process;

  side : process
  begin
    for i in 1 to 4 loop
      wait for 25 ns;
      lg.log("side", i);
      say("side said " & integer'image(i));
    end loop;
    wait;
  end process;
end architecture;
