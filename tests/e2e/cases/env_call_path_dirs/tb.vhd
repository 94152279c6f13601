-- VHDL-2019 std.env: the call path, the function form of DIR_OPEN, the LINE forms of the
-- source-position functions, and arithmetic on time records.
use std.env.all;
use std.textio.all;

entity tb is end;

architecture a of tb is
  procedure show_path is
    variable p : CALL_PATH_VECTOR_PTR;
  begin
    p := GET_CALL_PATH;
    for i in p'range loop
      report integer'image(i) & ": " & p(i).name.all & " at " & p(i).file_name.all & ":" &
             integer'image(p(i).file_line);
    end loop;
    deallocate(p);
  end;

  impure function path_length return integer is
    variable p : CALL_PATH_VECTOR_PTR := GET_CALL_PATH;
  begin
    return p'length;
  end;

  -- At elaboration no process is running: the path ends at the outermost call.
  signal length_at_elaboration : integer := path_length;

  impure function nested return integer is
  begin
    show_path;
    return 1;
  end;
begin
  main : process
    variable d : DIRECTORY;
    variable st : DIR_OPEN_STATUS;
    variable l : LINE;
    variable n : integer;
    variable t0, t1 : TIME_RECORD;
  begin
    show_path;
    n := nested;
    report "path lengths: " & integer'image(length_at_elaboration) & " at elaboration, " &
           integer'image(path_length) & " in the process";
    l := FILE_NAME;
    report "FILE_NAME as a line: " & l.all;
    assert DIR_CREATEDIR("made") = STATUS_OK;
    assert DIR_CREATEDIR("made/b") = STATUS_OK;
    assert DIR_CREATEDIR("made/a") = STATUS_OK;
    st := DIR_OPEN(d, "made");
    report "DIR_OPEN " & DIR_OPEN_STATUS'image(st) & ", " & integer'image(d.Items'length) &
           " items: " & d.Items(0).all & " " & d.Items(1).all;
    DIR_CLOSE(d);
    st := DIR_OPEN(d, "missing");
    report "DIR_OPEN of a missing folder: " & DIR_OPEN_STATUS'image(st);
    t0 := GMTIME(86400.0 * 365.0);
    t1 := t0 + 3661.25;
    report "t0 + 3661.25 = " & TO_STRING(t1, 2);
    report "60.0 + t0 = " & TO_STRING(60.0 + t0) & ", t0 - 1.0 = " & TO_STRING(t0 - 1.0);
    report "t1 - t0 = " & real'image(t1 - t0);
    wait;
  end process;
end;
