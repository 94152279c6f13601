package pkg is
  function twice (x : integer) return integer;
  function twice (x : integer) return integer;
  function body_here (x : integer) return integer is
  begin
    return x;
  end function;
  function bad_res (a, b : bit) return bit;
  subtype rbit is bad_res bit;
end package;
