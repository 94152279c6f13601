use std.env.all;

entity tb is
end entity;

architecture sim of tb is
begin
  process
    variable t1, t2, t3 : time_record;
  begin
    t1 := gmtime(0.0);
    t2 := t1 + 90.5;
    t3 := 86400.0 + t1;
    report "plus: " & to_string(t2) & " " & integer'image(t2.microsecond) & " / " & to_string(t3);
    report "minus: " & real'image(t2 - t1) & " / " & to_string(t2 - 30.0);
    wait;
  end process;
end architecture;
