-- Methods of a protected type taking record parameters: a record of one integer (an ID), a
-- nested record with a STRING field and a boolean, an integer array beside a record, by
-- functions and procedures, called in a loop; a function reading through the object's access
-- variable (an array of accesses to records, each element's nested fields). `which` 1 ends on an
-- index error reading the STRING field, 2 on a range failure after a field of the object changed
-- (each change made once), 3 on an index outside the array read through the access variable.
-- Methods give a record's fields to other methods of their object (`put_item`, `span_fits`).
library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;
entity method_records is
  generic (which : natural := 0);
end entity;
architecture a of method_records is
  type id_t is record
    id : integer;
  end record;
  type span_t is record
    lo, hi : integer;
  end record;
  type item_t is record
    id : id_t;
    s : span_t;
    tag : string(1 to 3);
    ok : boolean;
  end record;
  type weights_t is array (natural range <>) of integer;
  type item_ptr is access item_t;
  type items_t is array (natural range <>) of item_ptr;
  type items_ptr is access items_t;
  type store_t is protected
    procedure put(id : id_t; v : integer);
    impure function get(id : id_t) return integer;
    impure function fits(s : span_t; v : integer) return boolean;
    procedure add(it : item_t; k : positive);
    impure function score(w : weights_t; id : id_t) return integer;
    impure function level return integer;
    procedure set_level(s : span_t);
    impure function count return natural;
    procedure keep(it : item_t; n : natural);
    impure function kept(i : natural) return integer;
    procedure put_item(it : item_t; v : integer);
    impure function span_fits(it : item_t; v : integer) return boolean;
  end protected;
  type store_t is protected body
    variable a0, a1, a2, a3 : integer := 0;
    variable total : integer := 0;
    variable small : integer range 0 to 50 := 0;
    variable seen : natural := 0;
    variable book : items_ptr;
    procedure put(id : id_t; v : integer) is
    begin
      case id.id is
        when 0 => a0 := a0 + v;
        when 1 => a1 := a1 + v;
        when 2 => a2 := a2 + v;
        when others => a3 := a3 + v;
      end case;
      seen := seen + 1;
    end procedure;
    impure function get(id : id_t) return integer is
    begin
      if id.id = 0 then return a0; elsif id.id = 1 then return a1; elsif id.id = 2 then return a2; end if;
      return a3;
    end function;
    impure function fits(s : span_t; v : integer) return boolean is
    begin
      return v >= s.lo and v <= s.hi;
    end function;
    procedure add(it : item_t; k : positive) is
    begin
      seen := seen + 1;
      if it.ok then
        total := total + it.s.hi - it.s.lo + character'pos(it.tag(k)) + it.id.id;
      end if;
    end procedure;
    impure function score(w : weights_t; id : id_t) return integer is
      variable s : integer := 0;
    begin
      for i in w'range loop
        s := s + w(i) * id.id;
      end loop;
      return s + total mod 7;
    end function;
    impure function level return integer is
    begin
      return small;
    end function;
    procedure set_level(s : span_t) is
    begin
      seen := seen + 1;
      small := s.hi - s.lo;
    end procedure;
    impure function count return natural is
    begin
      return seen;
    end function;
    procedure keep(it : item_t; n : natural) is
    begin
      if book = null then
        book := new items_t(0 to n - 1);
      end if;
      book(it.id.id mod n) := new item_t'(it);
    end procedure;
    impure function kept(i : natural) return integer is
    begin
      return book(i).id.id * 100 + book(i).s.hi - book(i).all.s.lo + character'pos(book(i).tag(1 + i mod 3));
    end function;
    procedure put_item(it : item_t; v : integer) is
    begin
      if span_fits(it, v) then
        put(it.id, v);
      end if;
    end procedure;
    impure function span_fits(it : item_t; v : integer) return boolean is
    begin
      return fits(it.s, v) and it.ok;
    end function;
  end protected body;
  shared variable store : store_t;
begin
  process
    variable it : item_t;
    variable acc : integer := 0;
  begin
    for i in 0 to 19 loop
      store.put((id => i mod 4), i);
      it := ((id => i mod 3), (i, 2 * i + 1), "abc", i mod 2 = 0);
      store.add(it, 1 + i mod 3);
      if store.fits((3, 9), i) then
        acc := acc + 1;
      end if;
      acc := acc + store.score((1, 2, 3, i), (id => i mod 5));
      store.set_level((i, i + (3 * i) mod 40));
      store.keep(it, 3);
      acc := acc + store.kept(i mod 3);
      store.put_item(it, 3 * i / 2);
      wait for 5 ns;
      report integer'image(acc) & " " & integer'image(store.get((id => i mod 4))) & " " &
        integer'image(store.level) & " " & integer'image(store.count);
    end loop;
    if which = 1 then
      it.ok := true;
      store.add(it, 4);
    elsif which = 2 then
      store.set_level((0, 60));
    elsif which = 3 then
      acc := store.kept(3);
    end if;
    report "done " & integer'image(store.count) & " " & integer'image(store.level);
    wait;
  end process;
end architecture;
