-- Procedure calls in loops: scalar in, out and inout parameters, a default, a variable passed
-- twice, a callee that calls another procedure, one of a protected type, and a range error at
-- the copy-back to a narrower actual.
entity proc_calls is end entity;
architecture a of proc_calls is
  procedure step(acc : inout integer; by : in integer; seen : out integer) is
  begin
    acc := (acc + by) mod 65521;
    seen := acc;
  end procedure;
  procedure scale(n : in integer; r : out integer; by : in integer := 3) is
    variable t : integer := 0;
  begin
    for k in 1 to by loop
      t := t + n;
    end loop;
    r := t;
  end procedure;
  procedure bump(x : inout integer) is
  begin
    x := x + 1;
  end procedure;
  procedure twice(x : inout integer) is
  begin
    bump(x);
    bump(x);
  end procedure;
  type counter_t is protected
    procedure add(n : integer);
    impure function total return integer;
  end protected;
  type counter_t is protected body
    variable sum : integer := 0;
    procedure add(n : integer) is
    begin
      sum := (sum + n) mod 65521;
    end procedure;
    impure function total return integer is
    begin
      return sum;
    end function;
  end protected body;
  shared variable counter : counter_t;
begin
  p: process
    variable acc, seen, other : integer := 0;
    variable small : integer range 0 to 5000 := 0;
  begin
    for i in 1 to 300 loop
      step(acc, i, seen);
      scale(i, other);
      acc := (acc + other) mod 65521;
      scale(i, other, i mod 4);
      step(acc, other, seen);
      if i mod 50 = 0 then
        report integer'image(acc) & " " & integer'image(seen) & " " & integer'image(other);
      end if;
    end loop;
    acc := 1;
    for i in 1 to 12 loop
      step(acc, acc, seen);
      twice(seen);
      counter.add(seen);
    end loop;
    report integer'image(acc) & " " & integer'image(seen) & " " & integer'image(counter.total);
    for i in 1 to 100 loop
      step(other, 97, small);
    end loop;
    report "not reached";
    wait;
  end process;
end architecture;
