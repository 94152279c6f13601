-- A protected FIFO of records in a linked list, walked, written, allocated and freed
-- through access variables of its methods; which = 1 fails a field's range in bump, 2
-- reads through a null access value.
library ieee;
use ieee.std_logic_1164.all;
use std.textio.all;

package list_pkg is
  type ListFifo is protected
    procedure push(idx : integer; v : integer; tag : integer);
    procedure pop(idx : integer; v : out integer);
    impure function find(idx : integer; tag : integer) return integer;
    impure function empty(idx : integer) return boolean;
    impure function count(idx : integer) return integer;
    impure function total(idx : integer) return integer;
    procedure bump(idx : integer; tag : integer; d : integer);
    procedure relink(idx : integer);
    impure function third(idx : integer) return integer;
    procedure push_named(idx : integer; v : integer; name : string);
    impure function named(idx : integer; name : string) return integer;
  end protected;
end package;

package body list_pkg is
  type ListFifo is protected body
    type Item;
    type ItemPtr is access Item;
    subtype small is integer range -1000 to 100000;
    type Item is record
      value  : small;
      tag    : integer;
      flag   : std_logic;
      name   : line;
      next_p : ItemPtr;
    end record;
    type HeadRec is record
      head, tail : ItemPtr;
      n          : integer;
    end record;
    type HeadArr is array (1 to 2) of HeadRec;
    type HeadArrPtr is access HeadArr;
    variable sb : HeadArrPtr := new HeadArr'(others => (null, null, 0));

    procedure push(idx : integer; v : integer; tag : integer) is
      variable p : ItemPtr;
    begin
      p := new Item;
      p.value := v;
      p.tag := tag;
      p.flag := '1';
      p.next_p := null;
      if sb(idx).head = null then
        sb(idx).head := p;
      else
        sb(idx).tail.next_p := p;
      end if;
      sb(idx).tail := p;
      sb(idx).n := sb(idx).n + 1;
    end procedure;

    procedure pop(idx : integer; v : out integer) is
      variable p : ItemPtr;
    begin
      p := sb(idx).head;
      if p = null then
        v := -1;
        return;
      end if;
      v := p.value;
      sb(idx).head := p.next_p;
      if sb(idx).head = null then
        sb(idx).tail := null;
      end if;
      sb(idx).n := sb(idx).n - 1;
      deallocate(p);
    end procedure;

    impure function find(idx : integer; tag : integer) return integer is
      variable p : ItemPtr;
    begin
      p := sb(idx).head;
      while p /= null loop
        if p.tag = tag then
          return p.value;
        end if;
        p := p.next_p;
      end loop;
      return -1;
    end function;

    impure function empty(idx : integer) return boolean is
    begin
      return sb(idx).head = null;
    end function;

    impure function count(idx : integer) return integer is
      variable p : ItemPtr;
      variable n : integer := 0;
    begin
      p := sb(idx).head;
      while p /= null loop
        if p.flag = '1' then
          n := n + 1;
        end if;
        p := p.next_p;
      end loop;
      return n;
    end function;

    impure function total(idx : integer) return integer is
      variable p : ItemPtr;
      variable s : integer := 0;
    begin
      p := sb(idx).head;
      while p /= null loop
        s := s + p.value;
        p := p.next_p;
      end loop;
      return s;
    end function;

    -- Adds d to every item of the tag; a sum outside `small` fails at that item.
    procedure bump(idx : integer; tag : integer; d : integer) is
      variable p, last : ItemPtr;
    begin
      p := sb(idx).head;
      while p /= null loop
        if p.tag = tag then
          p.value := p.value + d;
        end if;
        last := p;
        p := p.next_p;
      end loop;
      if last /= sb(idx).tail then
        sb(idx).n := -1;
      end if;
    end procedure;

    -- Moves the head item to the tail.
    procedure relink(idx : integer) is
      variable first : ItemPtr;
    begin
      first := sb(idx).head;
      if first = null or first = sb(idx).tail then
        return;
      end if;
      sb(idx).head := first.next_p;
      first.next_p := null;
      sb(idx).tail.next_p := first;
      sb(idx).tail := first;
    end procedure;

    impure function third(idx : integer) return integer is
      variable p : ItemPtr;
    begin
      p := sb(idx).head;
      return p.next_p.next_p.value;
    end function;

    procedure push_named(idx : integer; v : integer; name : string) is
      variable p : ItemPtr;
    begin
      p := new Item;
      p.value := v;
      p.tag := 9;
      p.name := new string'(name);
      p.next_p := null;
      if sb(idx).head = null then
        sb(idx).head := p;
      else
        sb(idx).tail.next_p := p;
      end if;
      sb(idx).tail := p;
    end procedure;

    -- The value of the first item of that name; -1 when none has it.
    impure function named(idx : integer; name : string) return integer is
      variable p : ItemPtr;
    begin
      p := sb(idx).head;
      while p /= null loop
        if p.name /= null then
          if p.name.all = name then
            return p.value;
          end if;
        end if;
        p := p.next_p;
      end loop;
      return -1;
    end function;
  end protected body;
end package body;

library ieee;
use ieee.std_logic_1164.all;
use work.list_pkg.all;

entity method_lists is
  generic (which : integer := 0);
end entity;

architecture a of method_lists is
  shared variable fifo : ListFifo;
begin
  worker : process
    variable v, s : integer := 0;
  begin
    for i in 1 to 300 loop
      fifo.push(1, i, i mod 4);
      if i mod 3 = 0 then
        fifo.pop(1, v);
        s := s + v;
      end if;
      if i mod 7 = 0 then
        fifo.relink(1);
      end if;
      s := s + fifo.find(1, i mod 4) + fifo.count(1);
    end loop;
    for i in 1 to 30 loop
      fifo.push_named(1, i, "n" & integer'image(i mod 7));
      s := s + fifo.named(1, "n" & integer'image(i mod 5)) + fifo.named(1, "none") + fifo.named(1, "n");
    end loop;
    for i in 1 to 20 loop
      fifo.bump(1, i mod 4, i);
      s := s + fifo.total(1) + fifo.third(1);
    end loop;
    report "worker " & integer'image(s) & " " & integer'image(fifo.count(1)) & " " &
      integer'image(fifo.total(1)) & " " & boolean'image(fifo.empty(1));
    wait;
  end process;

  checker : process
    variable v : integer;
  begin
    wait for 1 ns;
    report "find " & integer'image(fifo.find(1, 2)) & " " & integer'image(fifo.find(2, 1)) &
      " " & boolean'image(fifo.empty(2));
    fifo.push(2, 5, 1);
    fifo.push(2, 6, 2);
    report "second " & integer'image(fifo.total(2)) & " " & integer'image(fifo.find(2, 2));
    if which = 1 then
      fifo.bump(1, 2, 99800);
    elsif which = 2 then
      v := fifo.third(2);
    end if;
    while not fifo.empty(1) loop
      fifo.pop(1, v);
    end loop;
    report "end " & integer'image(fifo.count(1)) & " " & boolean'image(fifo.empty(1)) & " " &
      integer'image(fifo.total(2));
    wait;
  end process;
end architecture;
