-- Package functions and procedures that call methods of objects held in shared variables.
use std.textio.all;

package flags is
  type flag_t is protected
    procedure set(a : boolean);
    impure function get return boolean;
    impure function count return integer;
    procedure state(c : out integer; b : out boolean);
  end protected flag_t;
  type names_t is protected
    procedure add(s : string);
    impure function name_of(i : integer) return string;
    impure function size return integer;
    impure function title return string;
    impure function bump return integer;
  end protected names_t;
  type logger_t is protected
    procedure log(msg : string);
    impure function lines_done return integer;
  end protected logger_t;
  impure function is_on return boolean;
  impure function level(n : integer) return integer;
  impure function get_name(i : integer) return string;
  impure function get_title return string;
  impure function bumped return integer;
  impure function logged return integer;
  impure function summary return integer;
  procedure log(msg : string);
  procedure writeline_t(buf : inout line);
  procedure print_t(s : string);
  procedure set_enable(a : boolean);
  procedure add_name(s : string);
  procedure set_mirror(a : boolean);
  procedure open_transcript(name : string);
  procedure close_transcript;
end package flags;

package body flags is
  type flag_t is protected body
    variable v : boolean := false;
    variable n : integer := 0;
    procedure set(a : boolean) is
    begin
      v := a;
      n := n + 1;
    end procedure set;
    impure function get return boolean is
    begin
      return v;
    end function get;
    impure function count return integer is
    begin
      return n;
    end function count;
    procedure state(c : out integer; b : out boolean) is
    begin
      c := n;
      b := v;
    end procedure state;
  end protected body flag_t;

  type name_ptr is access string;
  type name_array is array (0 to 7) of name_ptr;
  type names_t is protected body
    variable list : name_array;
    variable used : integer := 0;
    variable head : string(1 to 4) := "log:";
    variable bumps : integer := 0;
    procedure add(s : string) is
    begin
      list(used) := new string'(s);
      used := used + 1;
    end procedure add;
    impure function name_of(i : integer) return string is
    begin
      return list(i).all;
    end function name_of;
    impure function size return integer is
    begin
      return used;
    end function size;
    impure function title return string is
    begin
      return head;
    end function title;
    impure function bump return integer is
    begin
      bumps := bumps + 1;
      return bumps;
    end function bump;
  end protected body names_t;

  shared variable enable : flag_t;
  shared variable names : names_t;
  shared variable mirror : flag_t;
  file transcript : text;

  type logger_t is protected body
    variable buf : line;
    variable done : integer := 0;
    procedure log(msg : string) is
    begin
      write(buf, names.title);
      write(buf, ' ');
      write(buf, msg);
      writeline_t(buf);
      done := done + 1;
    end procedure log;
    impure function lines_done return integer is
    begin
      return done;
    end function lines_done;
  end protected body logger_t;

  shared variable logger : logger_t;

  impure function is_on return boolean is
  begin
    return enable.get;
  end function is_on;

  impure function level(n : integer) return integer is
    variable s : integer := 0;
  begin
    for i in 1 to n loop
      if enable.get then
        s := s + i * enable.count;
      else
        s := s - names.size;
      end if;
    end loop;
    return s;
  end function level;

  impure function get_name(i : integer) return string is
  begin
    return names.name_of(i);
  end function get_name;

  impure function get_title return string is
  begin
    return names.title;
  end function get_title;

  impure function bumped return integer is
  begin
    return names.bump + 100;
  end function bumped;

  procedure writeline_t(buf : inout line) is
  begin
    if not enable.get then
      writeline(output, buf);
    elsif mirror.get then
      tee(transcript, buf);
    else
      writeline(transcript, buf);
    end if;
  end procedure writeline_t;

  impure function summary return integer is
    variable c : integer;
    variable b : boolean;
  begin
    enable.state(c, b);
    if b then
      return 1000 + c;
    end if;
    return c;
  end function summary;

  impure function logged return integer is
  begin
    return logger.lines_done;
  end function logged;

  procedure log(msg : string) is
  begin
    logger.log(msg);
  end procedure log;

  procedure set_enable(a : boolean) is
  begin
    enable.set(a);
  end procedure set_enable;

  procedure set_mirror(a : boolean) is
  begin
    mirror.set(a);
  end procedure set_mirror;

  procedure add_name(s : string) is
  begin
    names.add(s);
  end procedure add_name;

  procedure open_transcript(name : string) is
  begin
    file_open(transcript, name, write_mode);
  end procedure open_transcript;

  procedure close_transcript is
  begin
    file_close(transcript);
  end procedure close_transcript;

  procedure print_t(s : string) is
    variable buf : line;
  begin
    write(buf, s);
    writeline_t(buf);
  end procedure print_t;
end package body flags;

use std.textio.all;
use work.flags.all;

entity other_objects is
end entity other_objects;

architecture a of other_objects is
  signal clk : bit := '0';
begin
  clk <= not clk after 5 ns when now < 400 ns;

  names_init : process
  begin
    add_name("alpha");
    add_name("be");
    add_name("");
    wait;
  end process names_init;

  side : process
  begin
    wait for 2 ns;
    for i in 1 to 12 loop
      wait for 30 ns;
      log("side " & integer'image(i) & " on=" & boolean'image(is_on) & " level=" & integer'image(level(i mod 4)) &
          " name=" & get_name(i mod 3) & " logged=" & integer'image(logged));
      if i mod 5 = 0 then
        report "side " & get_title & " " & integer'image(bumped);
      end if;
    end loop;
    wait;
  end process side;

  main : process (clk)
    variable k : integer := 0;
    variable total : integer := 0;
    variable buf : line;
  begin
    if clk = '1' then
      k := k + 1;
      total := total + level(k mod 5);
      if is_on then
        total := total + 1;
      end if;
      if k mod 8 = 3 then
        report "k=" & integer'image(k) & " total=" & integer'image(total) & " name=" & get_name(k mod 3) &
               " title=" & get_title & " bumped=" & integer'image(bumped) & " summary=" & integer'image(summary);
        print_t("line " & integer'image(k) & " " & get_name((k + 1) mod 3));
        log("main " & integer'image(k) & " logged=" & integer'image(logged));
      end if;
      if k = 10 then
        open_transcript("transcript.txt");
        set_enable(true);
      elsif k = 20 then
        set_mirror(true);
      elsif k = 30 then
        set_enable(false);
        close_transcript;
      end if;
      write(buf, string'("tick "));
      write(buf, k);
      if k mod 4 = 0 then
        writeline_t(buf);
      else
        deallocate(buf);
      end if;
    end if;
  end process main;
end architecture a;
