package cnt_pkg is
  type counter is protected
    procedure bump;
    impure function where return string;
    impure function self return string;
  end protected;
end package;
package body cnt_pkg is
  type counter is protected body
    variable n : integer := 0;
    procedure bump is
    begin
      n := n + 1;
    end procedure;
    impure function where return string is
    begin
      return n'path_name;
    end function;
    impure function self return string is
    begin
      return counter'path_name;
    end function;
  end protected body;
end package body;

use work.cnt_pkg.all;
entity prot is end entity;
architecture a of prot is
  shared variable sv : counter;
begin
  p: process
    variable lv : counter;
  begin
    report "sv path " & sv'path_name;
    report "sv inst " & sv'instance_name;
    report "lv path " & lv'path_name;
    report "sv.where " & sv.where;
    report "lv.where " & lv.where;
    report "sv.self " & sv.self;
    wait;
  end process;
end architecture;
