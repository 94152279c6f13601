-- Access locals compared with null (either side, = and /=) compile in the frame form: a LINE
-- before and after WRITE and DEALLOCATE, and an access to a record.
use std.textio.all;

entity nulls is
end entity;

architecture a of nulls is
  type cell is record
    v : integer;
  end record;
  type cell_ptr is access cell;
  signal clk : bit := '0';
begin
  clk <= not clk after 5 ns when now < 30 ns;

  p : process (clk)
    variable l : line;
    variable c : cell_ptr;
    variable n : integer := 0;
  begin
    if clk = '1' then
      n := n + 1;
      if l = null then
        report "l is null";
      end if;
      if n mod 2 = 1 then
        write(l, n);
      end if;
      if null /= l then
        report "l holds " & l.all;
        deallocate(l);
      end if;
      if c /= null then
        report "c holds";
        deallocate(c);
      elsif null = c then
        report "c is null";
        c := new cell'(v => n);
      end if;
      assert l = null report "l kept" severity error;
    end if;
  end process;
end architecture;
