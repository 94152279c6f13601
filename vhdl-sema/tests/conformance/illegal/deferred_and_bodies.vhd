package pkg is
  constant never : integer;
  constant later : integer;
  function twice (x : integer) return integer;
end package;

package body pkg is
  constant later : integer := 1;
  function twice (x : integer) return integer is
  begin
    return 2 * x;
  end function;
  function twice (x : integer) return integer is
  begin
    return 2 * x;
  end function;
end package body;
