-- A physical literal beyond a 64-bit count of its primary unit is refused with the largest
-- value the type holds, in its largest unit.
entity lit is
end entity;
architecture a of lit is
  type dist is range 0 to integer'high
    units
      um;
      mm = 1000 um;
      m = 1000 mm;
      km = 1000 m;
    end units;
  constant t : time := 10 hr;
  constant d : dist := 1.0e13 km;
  constant ok : time := 2 hr;
begin
end architecture;
