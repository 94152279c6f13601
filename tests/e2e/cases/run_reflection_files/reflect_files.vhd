use std.reflection.all;
use std.textio.all;
entity reflect_files is end entity;
architecture a of reflect_files is
begin
  p: process
    file f : text;
    variable fm : file_value_mirror;
    variable st : file_open_status;
  begin
    file_open(st, f, "reflected.txt", write_mode);
    fm := f'reflect.to_file;
    report "name " & fm.get_file_logical_name & " kind "
      & file_open_kind'image(fm.get_file_open_kind);
    file_close(f);
    file_open(st, f, "reflected.txt", append_mode);
    report "kind " & file_open_kind'image(f'reflect.to_file.get_file_open_kind);
    wait;
  end process;
end architecture;
