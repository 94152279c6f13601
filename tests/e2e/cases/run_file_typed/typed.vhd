-- Typed files written and read back: the header and encoding of a file of INTEGER seen
-- through a file of CHARACTER, records, constrained arrays and arrays of any length.
entity typed is end entity;
architecture a of typed is
  type int_file is file of integer;
  type char_file is file of character;
  type rec is record a : integer; b : real; c : boolean; end record;
  type rec_file is file of rec;
  subtype byte is bit_vector(7 downto 0);
  type byte_file is file of byte;
  type iv_file is file of integer_vector;

  function hex(c : character) return string is
    constant digits : string(1 to 16) := "0123456789ABCDEF";
    constant p : natural := character'pos(c);
  begin
    return digits(p / 16 + 1) & digits(p mod 16 + 1);
  end function;

  function bits(v : bit_vector) return string is
    variable s : string(1 to v'length);
    variable k : positive := 1;
  begin
    for i in v'range loop
      s(k) := bit'image(v(i))(2);
      k := k + 1;
    end loop;
    return s;
  end function;
begin
  p: process
    file fi : int_file;
    file fc : char_file;
    file fr : rec_file;
    file fb : byte_file;
    file fv : iv_file;
    variable c : character;
    variable dump : string(1 to 43 * 3 - 1) := (others => ' ');
    variable n : natural := 0;
    variable r : rec;
    variable b : byte;
    variable v : integer_vector(0 to 1);
    variable len : natural;
  begin
    file_open(fi, "ints.bin", write_mode);
    write(fi, 1);
    write(fi, -1);
    file_close(fi);
    file_open(fc, "ints.bin");
    while not endfile(fc) loop
      read(fc, c);
      if n < 43 then
        dump(3 * n + 1 to 3 * n + 2) := hex(c);
      end if;
      n := n + 1;
    end loop;
    file_close(fc);
    report "ints.bin holds " & integer'image(n) & " bytes: " & dump;

    file_open(fr, "recs.bin", write_mode);
    write(fr, (a => -7, b => 2.5, c => true));
    write(fr, (a => 100, b => -0.125, c => false));
    file_close(fr);
    file_open(fr, "recs.bin", read_mode);
    while not endfile(fr) loop
      read(fr, r);
      report "rec " & integer'image(r.a) & " " & real'image(r.b) & " " & boolean'image(r.c);
    end loop;
    file_close(fr);

    file_open(fb, "bytes.bin", write_mode);
    write(fb, x"A5");
    write(fb, "00001111");
    file_close(fb);
    file_open(fb, "bytes.bin", read_mode);
    while not endfile(fb) loop
      read(fb, b);
      report "byte " & bits(b);
    end loop;
    file_close(fb);

    file_open(fv, "vectors.bin", write_mode);
    write(fv, (1, 2, 3));
    write(fv, (4, 5));
    write(fv, (0 to -1 => 0));
    write(fv, (0 => 9));
    file_close(fv);
    file_open(fv, "vectors.bin", read_mode);
    while not endfile(fv) loop
      v := (others => 0);
      read(fv, v, len);
      report "vector of " & integer'image(len) & ": " & integer'image(v(0)) & " " & integer'image(v(1));
    end loop;
    file_close(fv);
    wait;
  end process;
end architecture;
