-- Variables of three dimensions read and assigned at run-time indexes, whole two-dimensional
-- variables assigned (shared when of one shape, converted by the interpreter when their bounds
-- differ) and compared; ends on an index out of range of the three-dimensional variable.
library ieee;
use ieee.std_logic_1164.all;
entity cube is end;
architecture a of cube is
  type cube_t is array (0 to 2, 1 downto 0, 3 downto 1) of integer range 0 to 500;
  type grid_t is array (1 to 3, 0 to 3) of std_logic;
  subtype row_grid_t is grid_t;
  type mat_t is array (natural range <>, natural range <>) of integer;
  signal clk : std_logic := '0';
  signal step : natural := 0;
begin
  clk <= not clk after 5 ns when now < 200 ns;
  p : process (clk)
    variable c : cube_t := (others => (others => (others => 1)));
    variable g, h : grid_t := (others => (others => '0'));
    variable k : row_grid_t := (others => (others => '1'));
    variable i, j, n : integer := 0;
    variable same, differ : boolean := false;
    variable ma : mat_t(0 to 1, 0 to 2) := (others => (others => 0));
    variable mb : mat_t(1 to 2, 2 downto 0) := (others => (others => 5));
  begin
    if rising_edge(clk) then
      i := step mod 3;
      j := step mod 2;
      n := step mod 3 + 1;
      c(i, j, n) := c(i, j, n) + step;
      c(2, 0, 1) := c(i, 1 - j, 4 - n) + 1;
      g(i + 1, step mod 4) := not g(i + 1, step mod 4);
      same := g = h;
      h := g;
      differ := h /= k;
      if step mod 5 = 0 then
        k := h;
      end if;
      mb(2 - j, n - 1) := step;
      if step mod 4 = 1 then
        ma := mb;
      end if;
      ma(j, 0) := ma(1 - j, 2) + 1;
      report integer'image(c(i, j, n)) & " " & integer'image(c(2, 0, 1)) & " " & std_logic'image(g(i + 1, 0)) &
        " " & boolean'image(same) & " " & boolean'image(differ) & " " & boolean'image(k = g) & " " &
        integer'image(ma(0, 0)) & integer'image(ma(1, 2)) & " " & boolean'image(ma = mb);
      step <= step + 1;
      if step = 17 then
        n := 4;
      end if;
      c(0, 0, n) := 3;
    end if;
  end process;
end;
