-- A procedure that makes most of the run's work, called from processes that stay interpreted
-- (they call a procedure that waits; the trace cases skip every process): under the default
-- thresholds it compiles from the work its own frames run. A third process calls it too;
-- compiled, it enters the procedure's code on the call site and goes on where that code leaves
-- a report to the interpreter. In, out and inout scalars, reports inside it, and a last call
-- whose out value falls outside its actual's subtype, reported once.
entity hotproc is end entity;
architecture a of hotproc is
  subtype small is integer range 0 to 70000;
  procedure mix(n : in integer; acc : inout integer; last : out integer) is
    variable s : integer := n mod 7;
  begin
    for i in 0 to 300 loop
      s := (s * 3 + i + n) mod 65521;
    end loop;
    acc := (acc + s) mod 1000003;
    if n mod 1500 = 0 then
      report "mix " & integer'image(n) & ": " & integer'image(acc);
    end if;
    last := s + n / 4000 * 70000;
  end procedure;
  procedure twice(n : in integer; acc : inout integer) is
    variable t : integer := 0;
  begin
    mix(n, acc, t);
    mix(n + 1, acc, t);
    acc := (acc + t) mod 1000003;
  end procedure;
  procedure pause(t : in time) is
  begin
    wait for t;
  end procedure;
begin
  p: process
    variable acc : integer := 1;
    variable last : small := 0;
  begin
    for i in 1 to 3999 loop
      mix(i, acc, last);
      acc := (acc + last) mod 1000003;
      if i mod 1000 = 0 then
        pause(1 ns);
      end if;
    end loop;
    report "p " & integer'image(acc) & " " & integer'image(last);
    pause(10 ns);
    mix(4000, acc, last);
    report "not reached";
    wait;
  end process;
  q: process
    variable acc : integer := 5;
  begin
    for i in 1 to 1500 loop
      twice(i * 2, acc);
      if i mod 500 = 0 then
        pause(2 ns);
      end if;
    end loop;
    report "q " & integer'image(acc);
    wait;
  end process;
  r: process
    variable acc : integer := 11;
    variable last : integer := 0;
  begin
    for i in 1 to 3000 loop
      acc := (acc + i) mod 1000003;
      mix(i * 3, acc, last);
      last := last mod 1000;
    end loop;
    report "r " & integer'image(acc) & " " & integer'image(last);
    wait;
  end process;
end architecture;
