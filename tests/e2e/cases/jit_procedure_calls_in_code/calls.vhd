-- Procedures called from the code of functions and procedures: in, inout and out scalars, a
-- procedure calling a procedure, calls in a loop, a recursion the direct form leaves to the
-- interpreter, and in the last pass an argument outside its formal's subtype, which stays the
-- interpreter's failure.
entity pc is end;
architecture a of pc is
  procedure step(x : in integer; acc : inout integer; hits : out natural) is
  begin
    acc := (acc * 5 + x + 1) mod 10009;
    hits := acc mod 3;
  end procedure;
  procedure twice(x : in integer; acc : inout integer) is
    variable h : natural;
  begin
    step(x, acc, h);
    step(x + h, acc, h);
  end procedure;
  function fold(n : integer) return integer is
    variable acc : integer := 1;
    variable h, total : natural := 0;
  begin
    for i in 0 to n loop
      step(i, acc, h);
      total := total + h;
      twice(i, acc);
    end loop;
    return acc + total;
  end function;
  procedure down(n : in integer; r : inout integer) is
  begin
    if n > 0 then
      r := r + n;
      down(n - 1, r);
    end if;
  end procedure;
  function deep(n : integer) return integer is
    variable r : integer := 0;
  begin
    down(n, r);
    return r;
  end function;
  function small(n : integer) return integer is
    variable h : natural;
    variable acc : integer := 0;
  begin
    step(n, acc, h);
    return acc + h;
  end function;
  procedure cut(x : in natural; acc : inout integer) is
  begin
    acc := acc - x;
  end procedure;
  function drop(n : integer) return integer is
    variable acc : integer := 100;
  begin
    cut(n + 3, acc);
    cut(n + 2, acc);
    return acc;
  end function;
begin
  p: process
    variable s : integer := 0;
    variable n : natural := 0;
  begin
    for k in 1 to 30 loop
      s := (s + fold(k) + small(k)) mod 65521;
    end loop;
    report "s " & integer'image(s) & " deep " & integer'image(deep(100)) & " " & integer'image(deep(400));
    n := n + 1;
    if n = 3 then
      report "drop " & integer'image(drop(-5));
    end if;
    wait for 1 ns;
  end process;
end;
