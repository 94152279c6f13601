-- A resolution function whose result has another length than the signal: the run stops with
-- the lengths counted in elements.
entity res is end;
architecture a of res is
  type iarr is array (natural range <>) of integer;
  type iarr_vec is array (natural range <>) of iarr(0 to 1);
  function pick(v : iarr_vec) return iarr is
    variable r : iarr(0 to 2) := (others => 0);
  begin
    return r;
  end function;
  subtype rint is pick iarr(0 to 1);
  signal s : rint;
begin
  s <= (1, 2);
  s <= (3, 4);
  process begin
    wait for 1 ns;
    report integer'image(s(0));
    wait;
  end process;
end;
