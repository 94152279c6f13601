-- An access value left over from a deallocated object names no object, also once its storage
-- holds a later one: deallocating it frees nothing, reading it is an error.
entity dang is end entity;
architecture a of dang is
begin
  process
    type int_ptr is access integer;
    variable p, q, r, s : int_ptr;
  begin
    p := new integer'(1);
    q := p;
    deallocate(p);
    r := new integer'(2);
    s := q;
    deallocate(s);
    report "r.all = " & integer'image(r.all);
    report "q.all = " & integer'image(q.all);
    wait;
  end process;
end architecture;
