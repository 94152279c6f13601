-- An access value left over from a deallocated object names no object, also once its storage
-- holds a later one: reading it is an error, and so is deallocating it (`free_copy`), which
-- frees nothing.
entity dang is
  generic (free_copy : boolean := false);
end entity;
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
    if free_copy then deallocate(s); end if;
    report "r.all = " & integer'image(r.all);
    report "q.all = " & integer'image(q.all);
    wait;
  end process;
end architecture;
