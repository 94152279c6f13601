-- VHDL-2019 at run time: a text file's size, position, seek and rewind; 'RANGE of a function's
-- value; the value mirrors of an integer, an array and a record.
use std.textio.all;
use std.reflection.all;
entity tb is end entity;
architecture a of tb is
  type iv is array (natural range <>) of integer;
  function g(n : natural) return iv is
    variable r : iv(1 to n) := (others => 7);
  begin
    return r;
  end function;
  type rec is record a : integer; b : boolean; end record;
begin
  process
    file f : text;
    variable l : line;
    variable st : file_open_status;
    variable v : iv(0 to 2) := (1, 2, 3);
    variable x : integer := 42;
    variable rv : rec := (5, true);
    variable im : integer_value_mirror;
    variable am : array_value_mirror;
    variable rm : record_value_mirror;
  begin
    file_open(st, f, "data.txt", write_mode);
    write(l, string'("hello")); writeline(f, l);
    write(l, string'("world")); writeline(f, l);
    file_close(f);
    file_open(st, f, "data.txt", read_mode);
    readline(f, l);
    report "size " & integer'image(file_size(f)) & " position " & integer'image(file_position(f)) &
      " line " & l.all;
    readline(f, l);
    file_seek(f, 0);
    readline(f, l);
    report "after seek " & l.all & " canseek " & boolean'image(file_canseek(f));
    readline(f, l);
    file_rewind(f);
    readline(f, l);
    report "after rewind " & l.all & " mode " & file_open_kind'image(file_mode(f)) &
      " state " & file_open_state'image(file_state(f));
    file_close(f);
    report "closed: " & file_open_state'image(file_state(f));
    for i in g(3)'range loop
      report "g(3)'range " & integer'image(i);
    end loop;
    im := x'reflect.to_integer;
    report "integer mirror " & integer'image(im.value) & " " & im.get_subtype_mirror.simple_name;
    am := v'reflect.to_array;
    report "array mirror length " & index'image(am.get_subtype_mirror.length(1)) &
      " element 1 " & integer'image(am.get(1).to_integer.value);
    rm := rv'reflect.to_record;
    report "record mirror a " & integer'image(rm.get(0).to_integer.value) & " b " &
      rm.get(1).to_enumeration.image;
    wait;
  end process;
end architecture;
