-- Method calls and impure function calls inside compiled processes, made by the interpreter for
-- compiled code in the middle of their statements: each call's effect (the object's count, a
-- report) happens once, also when the statement fails after it (`which`: 1 the assigned
-- variable's range, 2 a division after the call, 3 an argument outside its formal's subtype).
entity calls is
  generic (which : natural := 0);
end entity;
architecture a of calls is
  type counter_t is protected
    impure function next_value(step : integer := 1) return integer;
    impure function peek return integer;
  end protected;
  type counter_t is protected body
    variable n : integer := 0;
    impure function next_value(step : integer := 1) return integer is
    begin
      n := n + step;
      return n;
    end function;
    impure function peek return integer is
    begin
      return n;
    end function;
  end protected body;
  shared variable c : counter_t;
  shared variable acc : counter_t;
  signal clk : bit := '0';
  impure function noted(v : integer) return integer is
  begin
    report "noted " & integer'image(v) & " total " & integer'image(acc.next_value(v));
    return acc.peek;
  end function;
  impure function small(v : natural range 0 to 20) return integer is
  begin
    return v + acc.next_value(0);
  end function;
begin
  clk <= not clk after 5 ns when now < 80 ns;

  p: process (clk)
    variable x, y : integer := 0;
    variable tight : integer range 0 to 25 := 0;
    variable d : integer := 3;
    variable pc, pa : integer := 0;
  begin
    if clk = '1' then
      x := c.next_value;
      y := 2 * x;
      if c.next_value(3) > y then
        y := y + 1;
      end if;
      if x > 4 then
        if noted(x) > 30 then
          y := y + 1;
        end if;
      end if;
      if which = 1 then
        tight := c.next_value(2);
      elsif which = 2 then
        d := d - 1;
        y := noted(1) / d;
      elsif which = 3 then
        y := small(x + 15);
      end if;
      pc := c.peek;
      pa := acc.peek;
      report integer'image(x) & " " & integer'image(y) & " " & integer'image(tight) & " " &
        integer'image(pc) & " " & integer'image(pa);
    end if;
  end process;
end architecture;
