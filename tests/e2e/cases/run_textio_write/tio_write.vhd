use std.textio.all;
entity tio_write is end entity;
architecture a of tio_write is
  procedure emit(variable l : inout line) is
  begin
    report "[" & l.all & "]";
    deallocate(l);
  end procedure;
begin
  p: process
    variable l : line;
    type color is (red, green, blue);
  begin
    -- BIT and BIT_VECTOR
    write(l, bit'('1')); write(l, bit'('0'), right, 3); write(l, bit'('1'), left, 3); emit(l);
    write(l, bit_vector'("10110")); write(l, bit_vector'("01"), right, 4);
    write(l, bit_vector'("01"), left, 4); write(l, bit_vector'(""), right, 2); emit(l);
    -- BOOLEAN and CHARACTER
    write(l, true); write(l, false, right, 7); write(l, true, left, 6); write(l, false, left, 2);
    emit(l);
    write(l, 'x'); write(l, character'('y'), right, 3); write(l, character'('z'), left, 3);
    write(l, character'val(233)); emit(l);
    -- INTEGER
    write(l, 5, right, 4); write(l, 5, left, 4); write(l, 12345, right, 2); write(l, -7);
    write(l, 0); emit(l);
    write(l, integer'high); write(l, ' '); write(l, integer'low); write(l, -42, right, 6); emit(l);
    -- REAL with DIGITS
    write(l, 3.5); emit(l);
    write(l, 3.5, right, 0, 2); write(l, ' '); write(l, -0.125, left, 10, 3); write(l, '|');
    write(l, 2.0 / 3.0, right, 12, 5); emit(l);
    write(l, 0.0); write(l, ' '); write(l, 1.0e10); write(l, ' '); write(l, -1.0e-10); emit(l);
    write(l, 123456.789, right, 0, 1); write(l, ' '); write(l, 0.5, right, 0, 0); emit(l);
    write(l, 2.5, right, 0, 0); write(l, ' '); write(l, 1.0e15, right, 0, 1); emit(l);
    -- TIME with units
    write(l, 20 ns); write(l, ' '); write(l, 20 ns, right, 0, ps); write(l, ' ');
    write(l, 1500 ps, right, 0, ns); write(l, ' '); write(l, 1 sec, left, 12, ms); write(l, '|');
    emit(l);
    write(l, 0 fs); write(l, ' '); write(l, 7 fs, right, 0, fs); write(l, ' ');
    write(l, 1 us, right, 10); write(l, ' '); write(l, 90 min, right, 0, hr); write(l, ' ');
    write(l, -3 ps); emit(l);
    -- STRING
    write(l, string'("abc")); write(l, string'("de"), right, 5); write(l, string'("fg"), left, 5);
    write(l, string'("")); write(l, '|'); emit(l);
    swrite(l, "sw"); swrite(l, "x", right, 3); swrite(l, "y", left, 3); write(l, '|'); emit(l);
    -- HWRITE, OWRITE, BWRITE
    hwrite(l, bit_vector'("101")); write(l, ' '); hwrite(l, bit_vector'("10100"));
    write(l, ' '); owrite(l, bit_vector'("1111")); write(l, ' '); hwrite(l, bit_vector'(""));
    write(l, '|'); hwrite(l, bit_vector'(""), right, 2); write(l, '|');
    hwrite(l, x"BEEF", left, 6); write(l, '|'); owrite(l, o"777", right, 5); write(l, '|');
    bwrite(l, "0110", right, 6); emit(l);
    -- widths and digit counts beyond 65535 are clamped
    write(l, 1, right, 100000);
    report "width " & integer'image(l'length) & " " & l(l'high); deallocate(l);
    write(l, 1.5, right, 0, 70000);
    report "digits " & integer'image(l'length) & " " & l(1 to 4); deallocate(l);
    l := new string'(to_string(1.5, 70000));
    report "to_string digits " & integer'image(l'length); deallocate(l);
    l := new string'(justify("ab", left, 80000));
    report "justify " & integer'image(l'length) & " [" & l(1 to 3) & "]"; deallocate(l);
    -- JUSTIFY
    write(l, justify("ab", left, 5) & "|" & justify("abcdef", right, 3) & "|" & justify("x", right, 3));
    emit(l);
    wait;
  end process;
end architecture;
