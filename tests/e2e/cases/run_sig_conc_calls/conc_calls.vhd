entity conc_calls is end entity;
architecture a of conc_calls is
  signal n : integer := 0;
  signal m : integer := 0;
  signal total : integer := 0;
  signal w : integer := 0;
  procedure show(signal s : in integer; constant tag : in string) is
  begin
    report tag & " sees " & integer'image(s);
  end procedure;
  procedure add(signal x, y : in integer; signal sum : out integer) is
  begin
    sum <= x + y;
  end procedure;
begin
  n <= 1 after 1 ns, 2 after 2 ns, 3 after 3 ns;
  m <= 10 after 2500 ps;
  w <= 7 after 500 ps;
  check: assert n /= 2 report "n is 2" severity warning;
  postponed assert n < 3 report "n reached 3" severity error;
  assert m = 0 or n >= 3;
  watcher: show(w, "watcher");
  add(n, m, total);
  totals: process (total)
  begin
    if total /= 0 then
      report "total=" & integer'image(total);
    end if;
  end process;
end architecture;
