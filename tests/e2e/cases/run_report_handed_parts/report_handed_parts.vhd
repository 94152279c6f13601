-- Report messages of images whose later parts the interpreter evaluates for compiled code:
-- every image keeps its own value.
entity report_handed_parts is
end entity;

architecture a of report_handed_parts is
  type ints is array (integer range <>) of integer;
  type state is (idle, busy, done);
  signal up : ints(-2 to 2) := (-20, -10, 0, 10, 20);
  signal s : state := busy;
begin
  process
    variable k : integer := 2;
    variable j : integer := -1;
  begin
    report integer'image(up(-2)) & " " & integer'image(up(k - 1 to k)'length);
    report state'image(s) & " " & integer'image(up(j to k)'length) & " " & integer'image(k) & " " &
           integer'image(up(j - 1 to j)'length) & " " & integer'image(up(j));
    k := 1;
    wait for 1 ns;
    report integer'image(up(k)) & " " & integer'image(up(j to k)'length) & " " & integer'image(j);
    wait;
  end process;
end architecture;
