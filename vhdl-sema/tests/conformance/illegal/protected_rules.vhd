package pkg is
  type counter is protected
    procedure inc;
  end protected;
  type lonely is protected
    procedure m;
  end protected;
end package;

package body pkg is
  type counter is protected body
    variable n : integer := 0;
    procedure inc is begin n := n + 1; end procedure;
  end protected body;
end package body;

use work.pkg.all;
entity top is end;
architecture a of top is
  type fi is file of integer;
  type counter_ptr is access counter;
  function make return counter is
    variable c : counter;
  begin
    return c;
  end function;
  function open_it return fi is
    file f : fi;
  begin
    return f;
  end function;
  procedure use_it (c : inout counter := 0) is begin end procedure;
begin
  process
    variable x, y : counter;
  begin
    x := y;
    wait;
  end process;
end;
