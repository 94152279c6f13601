entity images is end entity;
architecture a of images is
  type state is (idle, Running, done_2);
begin
  p: process
    variable i : integer;
    variable r : real;
    variable t : time;
    variable s : state;
    variable c : character;
    variable b : boolean;
  begin
    i := integer'value(integer'image(-1234));
    report "integer: " & integer'image(i) & " " & integer'image(integer'value("  16#FF# ")) & " " & integer'image(integer'value("1_000"));
    r := real'value(real'image(0.1));
    report "real: " & real'image(r) & " " & boolean'image(r = 0.1) & " " & real'image(real'value("-2.5e3")) & " " & real'image(real'value("1.0E-2"));
    t := time'value(time'image(1500 ps));
    report "time: " & time'image(t) & " " & time'image(time'value("2 us")) & " " & time'image(time'value("7 NS"));
    s := state'value(state'image(running));
    report "state: " & state'image(s) & " " & state'image(state'value(" DONE_2")) & " " & integer'image(state'pos(s));
    c := character'value(character'image('x'));
    report "character: " & character'image(c) & " " & integer'image(character'pos(c));
    b := boolean'value("TRUE");
    report "boolean: " & boolean'image(b) & " " & boolean'image(boolean'value(" false "));
    report "attributes: " & state'image(state'succ(idle)) & " " & state'image(state'pred(done_2)) & " " & state'image(state'val(2)) & " " & state'image(state'left) & " " & state'image(state'high);
    report "character attributes: " & character'image(character'succ('a')) & " " & character'image(character'val(65)) & " " & integer'image(character'pos(character'high));
    report "integer attributes: " & integer'image(integer'succ(41)) & " " & integer'image(integer'pred(0)) & " " & integer'image(natural'low) & " " & integer'image(positive'pos(9));
    report "time attributes: " & integer'image(time'pos(1 ns)) & " " & time'image(time'val(42));
    report "real forms: " & real'image(1.0e20) & " " & real'image(-2.5e-7) & " " & real'image(real'value(real'image(1.0e-300)));
    wait;
  end process;
end architecture;
