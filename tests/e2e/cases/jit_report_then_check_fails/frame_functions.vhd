-- A function that reports and then fails a range check (a narrowed local): the report appears
-- once, compiled or interpreted.
-- Functions whose direct form stops at a straight report run in the frame form: compiled on the
-- call's frame, the interpreter making each report and the code going on after it. Called from
-- the interpreter and from compiled process code; the last call reports and then fails the
-- range of its result, which must be reported once.
entity framefn is end entity;
architecture a of framefn is
  function mix(n : integer) return integer is
    variable s : integer := n * 3;
    variable t : integer := 0;
  begin
    t := s + 7;
    report "mix " & integer'image(n) & ": " & integer'image(t);
    s := t * 2 - n;
    t := t + s;
    return t;
  end function;
  function scaled(n : integer) return integer is
    variable r : real := 0.5;
    variable s : integer range -8 to 7 := n;
  begin
    s := s * 4;
    report "scaled by " & real'image(r);
    s := s + integer(r * 2.0);
    return s;
  end function;
  function steps(n : integer) return integer is
    variable s : integer := 0;
  begin
    if n > 2 then
      s := n * 2;
    else
      s := n - 1;
    end if;
    report "steps " & integer'image(s);
    s := s + 100;
    report "steps then " & integer'image(s);
    return s;
  end function;
  subtype small is integer range 0 to 500;
  function bounded(n : integer) return small is
    variable r : integer := n;
  begin
    r := r * 5;
    report "bounded " & integer'image(r);
    r := r + 1;
    return r;
  end function;
begin
  p: process
    variable acc : integer := 0;
  begin
    for i in 1 to 4 loop
      acc := acc + mix(i) + scaled(i) + steps(i);
    end loop;
    report "acc " & integer'image(acc);
    acc := bounded(10);
    report "bounded gave " & integer'image(acc);
    acc := bounded(200);
    report "not reached";
    wait;
  end process;
  q: process
  begin
    report "q " & integer'image(mix(7) + steps(1));
    wait;
  end process;
end architecture;
