package p is
  function func(x : integer) return integer;
  procedure proc(a : in bit; b : out integer);
end package;
package body p is
  function func(x : integer) return integer is
  begin
    report "func: " & func'instance_name;
    report "func path: " & func'path_name;
    return x;
  end function;
  procedure proc(a : in bit; b : out integer) is
  begin
    report "proc: " & proc'instance_name;
    b := 1;
  end procedure;
end package body;
use work.p.all;
entity tb is
end entity;
architecture sim of tb is
begin
  process
    variable n : integer;
  begin
    n := func(1);
    proc('1', n);
    wait;
  end process;
end architecture;
