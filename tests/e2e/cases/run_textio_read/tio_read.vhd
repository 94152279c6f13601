use std.textio.all;
entity tio_read is end entity;
architecture a of tio_read is
begin
  p: process
    variable l : line;
    variable ok : boolean;
    variable i : integer;
    variable r : real;
    variable t : time;
    variable b : boolean;
    variable c : character;
    variable bt : bit;
    variable bv : bit_vector(7 downto 0);
    variable bv12 : bit_vector(11 downto 0);
    variable bv10 : bit_vector(9 downto 0);
    variable s5 : string(1 to 5);
    variable n : natural;
    procedure rest(tag : string) is
    begin
      if l = null then
        report tag & " rest=null";
      else
        report tag & " rest=[" & l.all & "] left=" & integer'image(l'left);
      end if;
    end procedure;
  begin
    l := new string'("  42 abc"); read(l, i, ok);
    rest("int " & integer'image(i) & " " & boolean'image(ok));
    l := new string'("1_000"); read(l, i, ok); rest("int " & integer'image(i) & " " & boolean'image(ok));
    l := new string'("1e3"); read(l, i, ok); rest("int " & integer'image(i) & " " & boolean'image(ok));
    l := new string'("-1e3"); read(l, i, ok); rest("int " & integer'image(i) & " " & boolean'image(ok));
    l := new string'("+7;"); read(l, i, ok); rest("int " & integer'image(i) & " " & boolean'image(ok));
    i := 99;
    l := new string'("1.5"); read(l, i, ok); rest("int " & integer'image(i) & " " & boolean'image(ok));
    l := new string'("-"); read(l, i, ok); rest("int " & integer'image(i) & " " & boolean'image(ok));
    l := new string'(""); read(l, i, ok); rest("int " & integer'image(i) & " " & boolean'image(ok));
    l := new string'("2"); read(l, r, ok); rest("real " & real'image(r) & " " & boolean'image(ok));
    l := new string'("1.5e+2x"); read(l, r, ok); rest("real " & real'image(r) & " " & boolean'image(ok));
    l := new string'(" -0.25 "); read(l, r, ok); rest("real " & real'image(r) & " " & boolean'image(ok));
    l := new string'("10 ns"); read(l, t, ok); rest("time " & time'image(t) & " " & boolean'image(ok));
    l := new string'("1.5 NS;"); read(l, t, ok); rest("time " & time'image(t) & " " & boolean'image(ok));
    l := new string'(" 3 us 4"); read(l, t, ok); rest("time " & time'image(t) & " " & boolean'image(ok));
    t := 1 fs;
    l := new string'("10"); read(l, t, ok); rest("time " & time'image(t) & " " & boolean'image(ok));
    l := new string'("10 xs"); read(l, t, ok); rest("time " & time'image(t) & " " & boolean'image(ok));
    l := new string'("TRUE,"); read(l, b, ok); rest("bool " & boolean'image(b) & " " & boolean'image(ok));
    l := new string'(" false"); read(l, b, ok); rest("bool " & boolean'image(b) & " " & boolean'image(ok));
    l := new string'("truex"); read(l, b, ok); rest("bool " & boolean'image(b) & " " & boolean'image(ok));
    l := new string'("  x"); read(l, c, ok); rest("char " & character'image(c) & " " & boolean'image(ok));
    l := new string'(" 1 0"); read(l, bt, ok); rest("bit " & bit'image(bt) & " " & boolean'image(ok));
    l := new string'("2"); read(l, bt, ok); rest("bit " & bit'image(bt) & " " & boolean'image(ok));
    l := new string'("1010_1010"); read(l, bv, ok); rest("bv " & to_string(bv) & " " & boolean'image(ok));
    l := new string'("1010101011"); read(l, bv, ok); rest("bv " & to_string(bv) & " " & boolean'image(ok));
    bv := x"00";
    l := new string'("_1010"); read(l, bv, ok); rest("bv " & to_string(bv) & " " & boolean'image(ok));
    l := new string'("10102"); read(l, bv, ok); rest("bv " & to_string(bv) & " " & boolean'image(ok));
    l := new string'("abcdefg"); read(l, s5, ok); rest("str " & s5 & " " & boolean'image(ok));
    l := new string'("abc"); read(l, s5, ok); rest("str " & s5 & " " & boolean'image(ok));
    l := new string'("  abc def"); sread(l, s5, n); rest("sread [" & s5 & "] " & integer'image(n));
    l := new string'("abcdefgh"); sread(l, s5, n); rest("sread [" & s5 & "] " & integer'image(n));
    l := new string'("a_b_c"); hread(l, bv12, ok); rest("hread " & to_string(bv12) & " " & boolean'image(ok));
    l := new string'("3FF"); hread(l, bv10, ok); rest("hread " & to_string(bv10) & " " & boolean'image(ok));
    l := new string'("7FF"); hread(l, bv10, ok); rest("hread " & to_string(bv10) & " " & boolean'image(ok));
    l := new string'("12 x"); hread(l, bv12, ok); rest("hread " & to_string(bv12) & " " & boolean'image(ok));
    l := new string'("12"); hread(l, bv12, ok); rest("hread " & to_string(bv12) & " " & boolean'image(ok));
    l := new string'(" 7_7"); oread(l, bv12(5 downto 0), ok); rest("oread " & to_string(bv12) & " " & boolean'image(ok));
    l := new string'("377"); oread(l, bv, ok); rest("oread " & to_string(bv) & " " & boolean'image(ok));
    l := new string'("477"); oread(l, bv, ok); rest("oread " & to_string(bv) & " " & boolean'image(ok));
    l := new string'("0101_1010"); bread(l, bv, ok); rest("bread " & to_string(bv) & " " & boolean'image(ok));
    l := null; read(l, i, ok); rest("null int " & boolean'image(ok));
    l := new string'(" 5 6 7");
    read(l, i); read(l, i); rest("two reads " & integer'image(i));
    wait;
  end process;
end architecture;
