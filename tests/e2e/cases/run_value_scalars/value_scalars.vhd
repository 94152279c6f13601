entity value_scalars is end entity;
architecture a of value_scalars is
  type level is (low, Mid, \High Z\, 'q');
  type small is range -5 to 5;
  type volts is range 0 to 10000 units mv; v = 1000 mv; end units;
  subtype unit_real is real range 0.0 to 1.0;
  constant ht : character := character'val(9);
  constant nbsp : character := character'val(160);
begin
  p: process
    variable t : time;
  begin
    report integer'image(integer'value("  -16#1F#" & ht)) & " " & integer'image(integer'value(ht & "1_000 "));
    report integer'image(integer'value(" 2#1010#E2 ")) & " " & small'image(small'value(" -5" & nbsp));
    report real'image(real'value("  1.5e-3 ")) & " " & real'image(real'value(" 16#F.8# ")) & " " & real'image(real'value("7 "));
    report level'image(level'value(" MID ")) & " " & level'image(level'value(" \High Z\ ")) & " " & level'image(level'value(" 'q'"));
    report boolean'image(boolean'value(" True ")) & " " & character'image(character'value(" 'x' ")) & " " & bit'image(bit'value("'1'" & ht));
    t := time'value("  1.5 NS ");
    report time'image(t) & " " & time'image(time'value(" us")) & " " & volts'image(volts'value(" 2 v "));
    report real'image(unit_real'value(" 0.25 ")) & " " & small'image(small'value(" 6 "));
    report "not reached";
    wait;
  end process;
end architecture;
