entity leaf is
  port (i : in bit; o : out bit);
end;
architecture a of leaf is
begin
  process
    variable v : bit;
    constant c : bit := '0';
    variable b : boolean;
  begin
    b := v'event;
    b := c'stable;
    b := i'driving;
    b := o'driving;
    wait;
  end process;
end;
