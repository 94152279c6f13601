package p is
  subtype st is real range -2.5 to 7.5;
  subtype down is real range 1.25 downto -0.5;
  -- Initialising a constant from the subtype must not change what its bounds read.
  constant c0 : st := st'left;
  constant c1 : down := down'right;
end package;

use work.p.all;

entity tb is
end entity;

architecture sim of tb is
begin
  process
  begin
    report "st: left=" & real'image(st'left) & " right=" & real'image(st'right) & " c0=" & real'image(c0);
    report "st'left = 0.0: " & boolean'image(st'left = 0.0);
    report "st: low=" & real'image(st'low) & " high=" & real'image(st'high);
    report "down: left=" & real'image(down'left) & " right=" & real'image(down'right) &
           " low=" & real'image(down'low) & " high=" & real'image(down'high) & " c1=" & real'image(c1);
    wait;
  end process;
end architecture;
