use std.textio.all;
entity tio is end entity;
architecture a of tio is
begin
  p: process
    file f : text; variable l : line;
    variable a, b : integer; variable ok : boolean;
    variable st : file_open_status;
  begin
    file_open(st, f, "nums.txt", write_mode);
    write(l, string'("7 35")); writeline(f, l); file_close(f);
    file_open(f, "nums.txt", read_mode);
    readline(f, l); read(l, a, ok); read(l, b, ok); file_close(f);
    write(l, string'("sum=")); write(l, a + b, right, 5); writeline(output, l);
    file_open(st, f, "no/such/file.txt", read_mode);
    write(l, file_open_status'image(st)); writeline(output, l);
    std.env.stop(3);
    wait;
  end process;
end architecture;
