-- Processes of generate iterations share their code; each reads its own generate parameters:
-- in indexes, arithmetic, calls, attributes and messages, through nested generates.
entity top is end entity;
architecture a of top is
  type ints is array (0 to 7) of integer;
  signal s : ints := (others => 0);
  signal m : ints := (others => 0);
  function weight(k : integer) return integer is
  begin
    return 10 * k;
  end function;
begin
  g: for i in 1 to 7 generate
    p: process (s(i - 1)) begin
      s(i) <= s(i - 1) + weight(i) after 1 ns;
    end process;
  end generate;
  s(0) <= 1;
  outer: for i in 0 to 1 generate
    inner: for j in 0 to 3 generate
      q: process
        constant k : integer := i * 4 + j;
      begin
        m(i * 4 + j) <= k * k + i - j;
        wait for 1 ns;
        report "m(" & integer'image(k) & ") at " & inner'path_name & " i=" & integer'image(i)
          & " j=" & integer'image(j) & " = " & integer'image(m(i * 4 + j));
        wait;
      end process;
    end generate;
  end generate;
  done: process
  begin
    wait for 10 ns;
    for n in s'range loop
      report "s(" & integer'image(n) & ") = " & integer'image(s(n));
    end loop;
    wait;
  end process;
end architecture;
