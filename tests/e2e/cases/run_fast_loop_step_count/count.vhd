-- A loop the interpreter runs in its fast form, with if, elsif, else, null, next and exit in its
-- body, stopped by the step limit: the fast form counts the operations the ordinary code makes,
-- as compiled code does, so the last report before the stop is the same in every mode.
entity count is end entity;
architecture a of count is
begin
  p: process
    variable x, y, z, n : integer := 0;
  begin
    while true loop
      for i in 1 to 60 loop
        x := (x * 7 + i) mod 101;
        if x mod 3 = 0 then
          y := y + 1;
        elsif x mod 3 = 1 then
          z := z + 1;
          if z mod 2 = 0 then y := y - 1; end if;
        else
          null;
        end if;
        next when x mod 5 = 0;
        z := z + x;
        exit when z > 100000;
      end loop;
      n := n + 1;
      if n mod 8 = 0 then
        report "x " & integer'image(x) & " y " & integer'image(y) & " z " & integer'image(z);
      end if;
    end loop;
  end process;
end architecture;
