entity leaf is
  port (l : linkage bit := '0');
end;

package pkg is
  procedure p1 (signal s : in bit := '0');
  procedure p2 (variable v : out integer := 0);
  procedure p3 (file f : integer);
  procedure p4 (signal s : in bit bus);
  procedure p5 (variable v : in integer := 0; constant c : in integer := 1);
end package;
