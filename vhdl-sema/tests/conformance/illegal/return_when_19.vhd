entity top is end;
architecture a of top is
  function f (x : integer) return integer is
  begin
    return when x > 0;
    return 1 when x < 0;
    return 0;
  end function;
  procedure p (x : integer) is
  begin
    return when x > 0;
  end procedure;
begin
end;
