-- The right operand of and/or/nand/nor is a call that fails for the values the left operand
-- excludes: VHDL evaluates it only when the left operand does not decide, compiled or
-- interpreted, in a process and in a function body.
entity sc is end entity;
architecture a of sc is
  signal clk : bit := '0';
  function in_range(i : integer) return boolean is
  begin
    assert i >= 0 report "in_range called with " & integer'image(i) severity failure;
    return i < 8;
  end function;
  function one(i : integer) return bit is
  begin
    assert i >= 0 report "one called with " & integer'image(i) severity failure;
    return '1';
  end function;
  function checked_in(i : integer) return boolean is
  begin
    return (i >= 0) and in_range(i);
  end function;
  function count_in(lo, hi : integer) return integer is
    variable n : integer := 0;
    variable b : boolean;
  begin
    for i in lo to hi loop
      b := (i < 0) or in_range(i);
      if b and checked_in(i) then n := n + 1000; end if;
      if (i >= 0) and in_range(i) then n := n + 1; end if;
      if not ((i < 0) or in_range(i)) then n := n + 100; end if;
    end loop;
    return n;
  end function;
begin
  clk <= not clk after 5 ns when now < 30 ns;
  p: process (clk)
    variable n : integer := 0;
    variable b : boolean;
    variable x : bit;
    variable k : integer;
  begin
    if clk = '1' then
      for i in -3 to 10 loop
        if (i >= 0) and in_range(i) then n := n + 1; end if;
        if (i < 0) or in_range(i) then n := n + 1; end if;
        b := (i >= 0) and in_range(i);
        if (i >= 0) nand in_range(i) then n := n + 1; end if;
        if not ((i < 0) nor in_range(i)) then n := n + 1; end if;
        if i >= 0 then x := '1'; else x := '0'; end if;
        x := x and one(i);
        assert (i < 0) or in_range(i) or i > 7 report "never";
      end loop;
      k := -2;
      while (k < 0) or in_range(k) loop
        k := k + 1;
        exit when (k >= 0) and not in_range(k);
      end loop;
      report "n = " & integer'image(n) & ", k = " & integer'image(k) & ", count = " &
             integer'image(count_in(-5, 12));
    end if;
  end process;
end architecture;
