-- A literal negative delay in a compiled signal assignment: the interpreter reports it there.
entity neg is end;
architecture a of neg is
  signal n : integer := 0;
begin
  p: process
  begin
    wait for 1 ns;
    n <= 1 after -5 ns;
    wait;
  end process;
end;
