entity arith is end entity;
architecture a of arith is
  type distance is range 0 to 1_000_000
    units
      mm;
      cm = 10 mm;
      m = 100 cm;
    end units;
  subtype small is integer range -10 to 10;
begin
  p: process
    variable a : integer := 17;
    variable b : integer := -5;
    variable s : small := 3;
    variable x : real := 2.5;
    variable y : real := -0.75;
    variable t : time := 3 ns;
    variable d : distance := 2 m;
  begin
    report "a + b = " & integer'image(a + b) & ", a - b = " & integer'image(a - b) & ", a * b = " & integer'image(a * b);
    report "a / b = " & integer'image(a / b) & ", -a / b = " & integer'image(-a / b) & ", a / 5 = " & integer'image(a / 5);
    report "a mod b = " & integer'image(a mod b) & ", a rem b = " & integer'image(a rem b);
    report "-a mod 5 = " & integer'image((-a) mod 5) & ", -a rem 5 = " & integer'image((-a) rem 5);
    report "abs b = " & integer'image(abs b) & ", 2 ** 10 = " & integer'image(2 ** 10) & ", b ** 3 = " & integer'image(b ** 3);
    report "+b = " & integer'image(+b) & ", -b = " & integer'image(-b) & ", s * s = " & integer'image(s * s);
    report "high = " & integer'image(integer'high) & ", low = " & integer'image(integer'low);
    report "small'high = " & integer'image(small'high) & ", small'low = " & integer'image(small'low);
    report "x + y = " & real'image(x + y) & ", x * y = " & real'image(x * y) & ", x / y = " & real'image(x / y);
    report "x ** 2 = " & real'image(x ** 2) & ", abs y = " & real'image(abs y) & ", -x = " & real'image(-x);
    report "x > y: " & boolean'image(x > y) & ", a >= 17: " & boolean'image(a >= 17) & ", b /= -5: " & boolean'image(b /= -5);
    report "t * 4 = " & time'image(t * 4) & ", t / 2 = " & time'image(t / 2) & ", t / 1 ps = " & integer'image(t / 1 ps);
    report "t + 250 ps = " & time'image(t + 250 ps) & ", 2.5 * t = " & time'image(2.5 * t) & ", abs (-t) = " & time'image(abs (-t));
    report "d = " & distance'image(d) & ", d / 1 cm = " & integer'image(d / 1 cm) & ", d + 5 mm = " & distance'image(d + 5 mm);
    report "17 mod 17 = " & integer'image(a mod 17) & ", 0 ** 0 = " & integer'image(0 ** 0) & ", 1.5 ** -2 = " & real'image(1.5 ** (-2));
    wait;
  end process;
end architecture;
