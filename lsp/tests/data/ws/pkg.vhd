package util is
  constant WIDTH : natural := 8;
  function double (x : natural) return natural;
end package;

package body util is
  function double (x : natural) return natural is
  begin
    return 2 * x;
  end function;
end package body;
