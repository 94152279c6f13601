-- Arrays of integers joined in a clocked process (CatArray, CatElem, CatEnd): array locals and
-- computed elements, null arrays on either side (the targets keep their bounds), and elements
-- outside the target's element subtype, which stop the run with the interpreter's message.
entity joins is end entity;
architecture a of joins is
  signal clk : bit := '0';
  type ints is array (natural range <>) of integer;
  type digits is array (integer range <>) of integer range 0 to 9;
  function image(v : ints) return string is
  begin
    if v'length = 0 then
      return "(" & integer'image(v'left) & " " & integer'image(v'right) & ")";
    end if;
    return integer'image(v'left) & ":" & integer'image(v(v'left)) & ".." & integer'image(v'right) & ":" &
      integer'image(v(v'right)) & " #" & integer'image(v'length);
  end function;
begin
  clk <= not clk after 5 ns when now < 60 ns;

  p: process (clk)
    variable none : ints(1 to 0);
    variable down : ints(5 downto 6);
    variable pair : ints(0 to 1);
    variable three : ints(2 downto 0);
    variable q : ints(0 to 5);
    variable dg : digits(1 to 2);
    variable n, sum : integer := 0;
  begin
    if clk = '1' then
      n := n + 1;
      pair(0) := n * 10;
      pair(1) := n * 10 + 1;
      three := pair & n;
      q := three & pair & n;
      none := none & down;
      down := down & none;
      sum := 0;
      for i in 0 to 5 loop
        sum := sum * 3 + q(i);
      end loop;
      report integer'image(three(2)) & " " & integer'image(three(0)) & " " & integer'image(q(5)) & " " &
        integer'image(sum);
      three := n & none & pair;
      sum := three(2) * 100 + three(1) * 10 + three(0);
      report integer'image(sum);
      if n = 6 then
        report image(three) & " " & image(q) & " " & image(none) & " " & image(down);
        dg := n & (n + 4);
      end if;
    end if;
  end process;
end architecture;
