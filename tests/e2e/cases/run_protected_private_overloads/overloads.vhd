-- Methods of a protected type whose body declares private overloads of the same name before
-- them: each call runs the subprogram it names, from a process object and from an object local
-- to a function. The private erase takes a field of a designated record as its inout actual.
entity private_overloads is end entity;
architecture a of private_overloads is
  type list_t is protected
    procedure push(a : integer);
    procedure erase;
    impure function total return integer;
    impure function count return natural;
  end protected;

  type list_t is protected body
    type node_t;
    type ptr_t is access node_t;
    type node_t is record
      a : integer;
      next_ptr : ptr_t;
    end record;
    variable head : ptr_t := null;

    procedure push(a : integer) is
    begin
      head := new node_t'(a, head);
    end procedure;

    procedure erase(variable cur : inout ptr_t) is
    begin
      if cur.next_ptr /= null then
        erase(cur.next_ptr);
      end if;
      deallocate(cur);
    end procedure;

    procedure erase is
    begin
      if head /= null then
        erase(head);
      end if;
    end procedure;

    impure function total(scale : integer) return integer is
      variable p : ptr_t := head;
      variable s : integer := 0;
    begin
      while p /= null loop
        s := s + scale * p.a;
        p := p.next_ptr;
      end loop;
      return s;
    end function;

    impure function total return integer is
    begin
      return total(1);
    end function;

    impure function count(limit : natural) return natural is
      variable p : ptr_t := head;
      variable n : natural := 0;
    begin
      while p /= null and n < limit loop
        n := n + 1;
        p := p.next_ptr;
      end loop;
      return n;
    end function;

    impure function count return natural is
    begin
      return count(natural'high);
    end function;
  end protected body;

  impure function sum_and_erase(n : positive) return integer is
    variable l : list_t;
    variable s : integer;
  begin
    for i in 1 to n loop
      l.push(i);
    end loop;
    s := l.total;
    l.erase;
    assert l.count = 0 report "local list not empty" severity error;
    return s;
  end function;
begin
  process
    variable l : list_t;
  begin
    l.push(3);
    l.push(7);
    l.push(11);
    report "count " & integer'image(l.count) & " total " & integer'image(l.total);
    l.erase;
    report "after erase count " & integer'image(l.count) & " total " & integer'image(l.total);
    report "local sums " & integer'image(sum_and_erase(3)) & " " & integer'image(sum_and_erase(4));
    wait;
  end process;
end architecture;
