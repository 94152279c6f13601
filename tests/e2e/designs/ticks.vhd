-- A procedure that waits, compiled in its resumable form: its loop state and locals live across
-- the waits, its inout parameter comes back at its end.
entity ticks is end;
architecture a of ticks is
  signal clk : bit := '0';
  signal done : boolean := false;
  procedure tick(n : natural; variable count : inout integer) is
    variable k : integer := 0;
  begin
    for i in 1 to n loop
      wait until clk = '1';
      k := k + i;
    end loop;
    count := count + k;
  end procedure;
begin
  clk <= not clk after 5 ns when not done;
  p : process
    variable c : integer := 0;
  begin
    for r in 1 to 4 loop
      tick(r, c);
      report "round " & integer'image(r) & " count " & integer'image(c);
    end loop;
    done <= true;
    wait;
  end process;
end;
