-- Integer arrays read and written element by element in loops that run compiled: bounds that
-- descend or start below zero, arrays that share a constant's elements before the loop, a
-- nested loop, a report handed to the interpreter inside the loop, two processes of one body,
-- and in the last round a read outside the range, which stays the interpreter's failure.
entity t9 is end;
architecture a of t9 is
  type up_array is array (-3 to 12) of integer;
  type down_array is array (20 downto 5) of natural;
  constant start : up_array := (others => 7);
  constant dstart : down_array := (others => 1);
begin
  g: for n in 1 to 2 generate
    p: process
      variable u : up_array := start;
      variable d : down_array := dstart;
      variable acc : integer := n;
      variable r : natural := 0;
    begin
      r := r + 1;
      for i in 0 to 299 loop
        u(i mod 16 - 3) := (u((i + 5) mod 16 - 3) * 3 + i + n) mod 10007;
        d(20 - i mod 16) := d(5 + (i * 7) mod 16) + u(i mod 16 - 3) mod 5;
        for k in 5 to 7 loop
          acc := (acc + d(k) * k + u(k)) mod 65521;
        end loop;
        if i mod 100 = 99 then
          report "at " & integer'image(i) & " u(0) " & integer'image(u(0));
        end if;
        if i mod 150 = 149 then
          report "d(5) " & integer'image(d(5)) & " start(0) " & integer'image(start(0));
        end if;
        if r = 3 and n = 2 and i = 250 then acc := u(i - 230); end if;
      end loop;
      report "acc " & integer'image(acc) & " u(12) " & integer'image(u(12));
      wait for 1 ns;
    end process;
  end generate;
end;
