-- A process that computes 2,000,000 loop iterations of calls before its first wait is no
-- runaway: it runs to its end under the default step budget, interpreted or compiled.
entity compute is end entity;
architecture a of compute is
  function step(x : integer; i : integer) return integer is
    variable y : integer := x;
  begin
    for k in 1 to 3 loop
      y := (y * 3 + i + k) mod 1000003;
    end loop;
    return y;
  end function;
begin
  p: process
    variable x : integer := 1;
  begin
    for i in 1 to 2000000 loop
      x := step(x, i);
      x := step(x, i mod 7);
    end loop;
    report "x = " & integer'image(x);
    wait;
  end process;
end architecture;
