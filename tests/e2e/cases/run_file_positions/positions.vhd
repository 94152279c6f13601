-- The VHDL-2019 file state, size and position operations on a text file and on a file of
-- arrays of any length; FILE_CANSEEK answers by where the file comes from, not its name.
use std.textio.all;
entity positions is end entity;
architecture a of positions is
  type iv_file is file of integer_vector;
begin
  p: process
    file t : text;
    file v : iv_file;
    variable c : string(1 to 1);
    variable w : integer_vector(0 to 1);
    variable n : natural;
    variable len : natural;
  begin
    report "never opened: " & file_open_state'image(file_state(t));
    report "canseek(input) " & boolean'image(file_canseek(input)) &
           ", canseek(output) " & boolean'image(file_canseek(output));

    file_open(t, "STD_data.txt", write_mode);
    write(t, string'("abcdef"));
    report "writing: canseek " & boolean'image(file_canseek(t)) &
           ", size " & integer'image(file_size(t)) &
           ", position " & integer'image(file_position(t)) &
           ", mode " & file_open_kind'image(file_mode(t));
    file_close(t);

    file_open(t, "STD_data.txt", read_mode);
    report "reading: canseek " & boolean'image(file_canseek(t)) &
           ", size " & integer'image(file_size(t));
    file_seek(t, 2);
    read(t, c, len);
    report "after seek 2: read " & c & ", position " & integer'image(file_position(t)) &
           ", from the end " & integer'image(file_position(t, file_origin_end));
    file_seek(t, -1, file_origin_current);
    read(t, c, len);
    report "one back: read " & c;
    file_seek(t, 0, file_origin_end);
    report "at the end: endfile " & boolean'image(endfile(t));
    file_rewind(t);
    read(t, c, len);
    report "rewound: read " & c;
    file_close(t);
    report "closed: " & file_open_state'image(file_state(t));

    file_open(v, "vectors.bin", write_mode);
    write(v, (1, 2, 3));
    write(v, (4, 5));
    report "vectors: size " & integer'image(file_size(v));
    file_close(v);
    file_open(v, "vectors.bin", read_write_mode);
    file_seek(v, 4);
    report "seek 4: position " & integer'image(file_position(v)) &
           ", endfile " & boolean'image(endfile(v));
    file_truncate(v, 4);
    report "truncated to 4: size " & integer'image(file_size(v));
    file_rewind(v);
    read(v, w, n);
    report "first record: " & integer'image(n) & " elements";
    read(v, w, n);
    report "second record: " & integer'image(n) & " element, " & integer'image(w(0));
    file_seek(v, 6);
    wait;
  end process;
end architecture;
