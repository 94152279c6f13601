use work.bins.all;

package helpers is
  function first_min (b : bin_arr) return integer;
end package helpers;

package body helpers is
  function first_min (b : bin_arr) return integer is
  begin
    return b(b'low).min;
  end function first_min;
end package body helpers;
