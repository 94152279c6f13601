-- Procedures that wait, called from several processes at once: each activation resumes in its
-- own procedure where its wait left it.
entity waits is end;
architecture a of waits is
  type rec_t is record
    tag : integer;
    name : string(1 to 4);
  end record;
  signal clk : bit := '0';
  signal flags : bit_vector(0 to 3) := "0000";
  signal go : bit := '0';
  signal done : boolean := false;
  signal pa, pb, pc : bit := '0';

  -- `wait until` without `on`: the condition's signals are the set, a non-static index naming
  -- the whole signal.
  procedure edges(n : natural; variable total : inout integer) is
    variable k : integer := 0;
  begin
    for i in 1 to n loop
      wait until clk = '1';
      k := k + i;
    end loop;
    total := total + k;
  end procedure;

  procedure flag_up(i : natural; variable seen : out integer) is
  begin
    wait until flags(i) = '1';
    seen := i * 10;
  end procedure;

  -- A condition with a timeout: the time left shrinks as the wait wakes with a false condition.
  procedure go_or_timeout(variable fired : out boolean; variable waited : out integer) is
    variable t0 : integer;
  begin
    t0 := now / 1 ns;
    wait until go = '1' for 37 ns;
    fired := go = '1';
    waited := now / 1 ns - t0;
  end procedure;

  -- Calls another waiting procedure: it goes on after the call returns.
  procedure twice(variable total : inout integer) is
    variable before : integer;
  begin
    before := total;
    edges(2, total);
    wait for 1 ns;
    edges(3, total);
    total := total + 1000 * (total - before);
  end procedure;

  -- Signal parameters stay in the frame: the waits and assignments on them are the interpreter's.
  procedure pulse(signal s : out bit; n : natural) is
  begin
    s <= '1';
    for i in 1 to n loop
      wait until clk = '1';
    end loop;
    s <= '0';
  end procedure;

  procedure count_rises(signal c : in bit; n : natural; variable seen : inout integer) is
  begin
    for i in 1 to n loop
      wait until c = '1';
      seen := seen + 1;
      wait until c = '0';
    end loop;
  end procedure;

  -- Record and byte-array locals that live across the wait.
  procedure tagged(id : natural; variable text : out string) is
    variable r : rec_t := (id, "ab" & character'val(48 + id) & "z");
    variable b : bit_vector(1 to 3) := "101";
  begin
    wait until clk = '1';
    r.tag := r.tag + 1;
    b(id mod 3 + 1) := not b(id mod 3 + 1);
    wait until clk = '0';
    text := r.name & integer'image(r.tag) & " " & bit'image(b(1)) & bit'image(b(2)) & bit'image(b(3));
  end procedure;
begin
  clk <= not clk after 5 ns when not done;

  p1 : process
    variable c : integer := 0;
  begin
    for r in 1 to 4 loop
      edges(r, c);
      report "p1 round " & integer'image(r) & " total " & integer'image(c);
    end loop;
    wait;
  end process;

  p2 : process
    variable c : integer := 100;
  begin
    wait for 12 ns;
    for r in 1 to 3 loop
      edges(r + 1, c);
      report "p2 round " & integer'image(r) & " total " & integer'image(c);
    end loop;
    twice(c);
    report "p2 twice " & integer'image(c);
    wait;
  end process;

  p3 : process
    variable s : integer;
  begin
    for i in 0 to 3 loop
      flag_up(3 - i, s);
      report "p3 flag " & integer'image(s);
    end loop;
    wait;
  end process;

  stim : process
  begin
    for i in 3 downto 0 loop
      wait for 7 ns;
      flags(i) <= '1';
      wait for 2 ns;
      flags(0 to 3) <= "0000";
    end loop;
    wait for 50 ns;
    go <= '1';
    wait for 1 ns;
    go <= '0';
    wait;
  end process;

  p4 : process
    variable f : boolean;
    variable w : integer;
  begin
    for r in 1 to 3 loop
      go_or_timeout(f, w);
      report "p4 fired " & boolean'image(f) & " after " & integer'image(w);
    end loop;
    wait;
  end process;

  p5 : process
    variable t : string(1 to 15);
  begin
    tagged(1, t);
    report "p5 " & t;
    tagged(2, t);
    report "p5 " & t;
    wait;
  end process;

  p7 : process
  begin
    wait for 3 ns;
    pulse(pa, 2);
    pulse(pb, 1);
    pulse(pa, 3);
    wait;
  end process;

  p8 : process
  begin
    wait for 4 ns;
    pulse(pc, 2);
    wait;
  end process;

  p9 : process
    variable n : integer := 0;
  begin
    count_rises(pa, 2, n);
    report "p9 pa rose " & integer'image(n) & " times";
    count_rises(pb, 1, n);
    report "p9 pb rose, total " & integer'image(n);
    wait;
  end process;

  watch : process (pa, pb, pc)
  begin
    report "pa " & bit'image(pa) & " pb " & bit'image(pb) & " pc " & bit'image(pc);
  end process;

  p6 : process
    variable t : string(1 to 15);
  begin
    wait for 6 ns;
    tagged(5, t);
    report "p6 " & t;
    wait for 400 ns;
    done <= true;
    wait;
  end process;
end;
