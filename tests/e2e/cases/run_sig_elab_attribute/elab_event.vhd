entity elab_event is end entity;
architecture a of elab_event is
  signal s : bit := '1';
  impure function f return boolean is
  begin
    return s'event;
  end function;
  constant c : boolean := f;
begin
  process
  begin
    report boolean'image(c);
    wait;
  end process;
end architecture;
