-- One activation that spends its work in calls of a VHDL function (as randomization libraries
-- do at time 0) and then waits: it is no runaway, and the step budget lets it finish.
entity long_calls is
end entity;

architecture a of long_calls is
  function mix(x : integer) return integer is
    variable v : integer := x;
  begin
    v := (v * 3 + 1) mod 1000;  v := (v * 5 + 2) mod 1000;
    v := (v * 7 + 3) mod 1000;  v := (v * 3 + 4) mod 1000;
    v := (v * 5 + 5) mod 1000;  v := (v * 7 + 6) mod 1000;
    v := (v * 3 + 7) mod 1000;  v := (v * 5 + 8) mod 1000;
    v := (v * 7 + 9) mod 1000;  v := (v * 3 + 1) mod 1000;
    v := (v * 5 + 2) mod 1000;  v := (v * 7 + 3) mod 1000;
    v := (v * 3 + 4) mod 1000;  v := (v * 5 + 5) mod 1000;
    v := (v * 7 + 6) mod 1000;  v := (v * 3 + 7) mod 1000;
    return v;
  end function;
begin
  p: process
    variable acc : integer := 0;
    variable i : integer := 0;
  begin
    while i < 200000 loop
      acc := mix(acc + i);
      i := i + 1;
    end loop;
    report "done: " & integer'image(acc);
    wait;
  end process;
end architecture;
