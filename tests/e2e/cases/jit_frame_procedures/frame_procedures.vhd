-- Procedures that do not wait and that the direct form refuses (they report) run in the frame
-- form: compiled on the call's frame, the interpreter making each report and the code going on
-- after it. Called from processes (interpreted and compiled, which hand the calls over) and
-- from other procedures in the frame form, with
-- in, out and inout scalars, a string parameter and a process variable read by a local
-- procedure; the last call reports and then fails the range of its out value, reported once.
entity frameproc is end entity;
architecture a of frameproc is
  procedure tally(n : in integer; acc : inout integer; last : out integer) is
    variable s : integer := 0;
  begin
    for i in 0 to n mod 4 loop
      s := s + i * 2;
    end loop;
    acc := (acc + s) mod 1000;
    if n mod 5 = 0 then
      report "tally " & integer'image(n) & ": " & integer'image(acc);
    end if;
    last := s;
  end procedure;
  procedure twice(x : inout integer; n : in integer) is
    variable t : integer := 0;
    variable u : integer := n * 2;
  begin
    u := u + 1;
    tally(n, x, t);
    u := u + t;
    report "twice " & integer'image(x) & " " & integer'image(t);
    tally(n + 1, x, t);
    x := x + t + u mod 2;
    u := 0;
  end procedure;
  subtype small is integer range 0 to 300;
  procedure bounded(n : in integer; r : out small) is
    variable v : integer := n;
  begin
    v := v * 3;
    report "bounded " & integer'image(v);
    r := v + 1;
  end procedure;
  procedure named(s : in string; n : inout integer) is
    variable k : integer := n;
  begin
    k := k + s'length;
    report s & " " & integer'image(k);
    n := k;
  end procedure;
begin
  q: process
    variable x : integer := 5;
    procedure local_step(v : inout integer) is
      variable d : integer := 0;
    begin
      d := v * 2 + x;
      report "local " & integer'image(d);
      v := v + d;
    end procedure;
  begin
    local_step(x);
    twice(x, 10);
    named("q", x);
    report "q " & integer'image(x);
    wait;
  end process;
  p: process
    variable acc, last : integer := 0;
  begin
    for i in 1 to 12 loop
      acc := acc + i; last := last + 1; acc := acc mod 997; last := last mod 13;
      tally(i, acc, last);
      acc := acc + last mod 3; last := last + acc mod 5;
    end loop;
    report "acc " & integer'image(acc) & " last " & integer'image(last);
    for i in 1 to 3 loop
      acc := acc + i; last := last * 2; acc := acc mod 991;
      twice(acc, i * 3);
      last := last + acc mod 7;
    end loop;
    report "p " & integer'image(acc) & " " & integer'image(last);
    wait;
  end process;
  r: process
    variable acc : integer := 7;
    variable b : small := 0;
  begin
    named("abc", acc);
    bounded(20, b);
    report "bounded gave " & integer'image(b);
    bounded(150, b);
    report "not reached";
    wait;
  end process;
end architecture;
