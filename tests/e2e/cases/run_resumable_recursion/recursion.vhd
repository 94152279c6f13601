-- A waiting procedure that calls itself, and one that returns from inside its loop: each frame
-- resumes compiled after its own waits and calls.
entity r is end;
architecture a of r is
  signal clk : bit := '0';
  signal done : boolean := false;
  signal v : integer := 0;
  procedure down(n : natural; variable acc : inout integer) is
    variable here : integer := n * 3;
  begin
    if n = 0 then return; end if;
    wait until clk = '1';
    down(n - 1, acc);
    acc := acc + here;
    wait for 1 ns;
  end procedure;
  procedure find(variable at : out integer) is
    variable i : integer := 0;
  begin
    at := -1;
    loop
      wait on v;
      i := i + 1;
      if v mod 7 = 0 then at := i; return; end if;
      exit when i > 20;
    end loop;
  end procedure;
begin
  clk <= not clk after 5 ns when not done;
  v <= v + 3 after 4 ns when not done;
  p : process
    variable a : integer := 0;
  begin
    for k in 1 to 3 loop
      down(k + 1, a);
      report "down " & integer'image(k) & " acc " & integer'image(a);
    end loop;
    find(a);
    report "find " & integer'image(a);
    find(a);
    report "find " & integer'image(a);
    done <= true;
    wait;
  end process;
end;
