package store_pkg is
  type rec is record
    passed : natural;
    affirm : natural;
    level  : integer range -5 to 5;
  end record;
  type rec_ptr is access rec;
  type rec_arr is array (natural range <>) of rec_ptr;
  type arr_ptr is access rec_arr;
  procedure alert(msg : string);
  type store_t is protected
    procedure init(n : natural);
    impure function verify(id : integer; lowest : integer := 0; invalid : integer := 0) return integer;
    procedure inc_passed(id : integer);
    procedure set_level(id : integer; l : integer);
    impure function passed(id : integer) return natural;
    impure function total return natural;
    procedure drop(id : integer);
    procedure mark(id : integer; l : integer);
  end protected;
end package;

package body store_pkg is
  procedure alert(msg : string) is
  begin
    report "alert: " & msg severity warning;
  end procedure;

  type store_t is protected body
    variable ptr : arr_ptr;
    variable count : natural := 0;
    variable total_var : natural := 0;
    procedure init(n : natural) is
    begin
      ptr := new rec_arr(0 to n - 1);
      for i in 0 to n - 1 loop
        ptr(i) := new rec'(0, 0, 0);
      end loop;
      count := n;
    end procedure;
    impure function verify(id : integer; lowest : integer := 0; invalid : integer := 0) return integer is
    begin
      if id < lowest or id >= count then
        alert("invalid id " & integer'image(id));
        return invalid;
      else
        return id;
      end if;
    end function;
    procedure inc_passed(id : integer) is
      variable v : integer;
    begin
      v := verify(id);
      ptr(v).passed := ptr(v).passed + 1;
      total_var := total_var + 1;
      ptr(v).affirm := ptr(v).affirm + 2;
    end procedure;
    procedure set_level(id : integer; l : integer) is
    begin
      ptr(id).passed := ptr(id).passed + 100;
      ptr(id).level := l;
    end procedure;
    impure function passed(id : integer) return natural is
    begin
      return ptr(verify(id)).passed;
    end function;
    impure function total return natural is
    begin
      return total_var;
    end function;
    procedure drop(id : integer) is
    begin
      ptr(id) := null;
    end procedure;
    procedure mark(id : integer; l : integer) is
    begin
      total_var := total_var + 1;
      ptr(id).level := l;
      ptr(id).affirm := ptr(id).affirm + 1;
    end procedure;
  end protected body;
end package body;

use work.store_pkg.all;
entity method_heap_writes is
  generic (which : integer := 0);
end entity;
architecture a of method_heap_writes is
  shared variable s : store_t;
  signal done : boolean := false;
begin
  worker: process
  begin
    s.init(4);
    for i in 1 to 2000 loop
      s.inc_passed(i mod 4);
    end loop;
    for i in 1 to 20 loop
      s.set_level(i mod 4, (i mod 11) - 5);
      s.mark(i mod 4, i mod 5);
    end loop;
    done <= true;
    wait;
  end process;

  checker: process
  begin
    wait until done;
    s.inc_passed(7);
    report "passed " & integer'image(s.passed(0)) & " " & integer'image(s.passed(1)) & " " &
      integer'image(s.passed(3)) & " total " & integer'image(s.total);
    if which = 1 then
      s.set_level(1, 9);   -- outside the field's range after a write in the same call
    elsif which = 2 then
      s.set_level(6, 1);   -- index outside the array
    elsif which = 3 then
      s.drop(2);
      s.mark(2, 1);        -- a write through a null element
    end if;
    report "end " & integer'image(s.passed(1)) & " " & integer'image(s.passed(2));
    wait;
  end process;
end architecture;
