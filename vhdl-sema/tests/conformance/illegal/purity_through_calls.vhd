-- A pure function or a protected method that reaches, through procedures, what it may not:
-- a wait statement, or a signal or variable declared outside the function.
package purity_through_calls is
  signal level : bit;
  procedure count_hit;
  procedure pause;
  type counter is protected
    procedure bump;
    procedure stall;
  end protected;
end package;

package body purity_through_calls is
  procedure count_hit is
  begin
    assert level = '0';
  end procedure;
  procedure indirect is
  begin
    count_hit;
  end procedure;
  procedure pause is
  begin
    wait for 1 ns;
  end procedure;
  procedure local_only(x : inout integer) is
  begin
    x := x + 1;
  end procedure;

  function pure_count return integer is
  begin
    count_hit;
    return 0;
  end function;
  function pure_indirect return integer is
  begin
    indirect;
    return 0;
  end function;
  impure function waits return integer is
  begin
    pause;
    return 0;
  end function;
  function fine return integer is
    variable n : integer := 0;
    procedure nested is
    begin
      n := n + 1;
    end procedure;
  begin
    nested;
    local_only(n);
    return n;
  end function;

  type counter is protected body
    variable n : integer := 0;
    procedure bump is
    begin
      n := n + 1;
      wait for 1 ns;
    end procedure;
    procedure stall is
    begin
      pause;
    end procedure;
  end protected body;
end package body;
