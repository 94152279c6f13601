entity blk is end entity;
architecture a of blk is
begin
  b: block
    function small(n : integer) return integer is
    begin
      return n * 3 - 1;
    end function;
    function wide(n : integer) return integer is
      variable s : integer := n;
    begin
      s := s * 3;
      s := s + 7;
      return s mod 11;
    end function;
  begin
    p: process
      variable acc : integer := 0;
    begin
      for k in 1 to 50 loop
        acc := acc + small(k) + wide(k);
      end loop;
      report "acc=" & integer'image(acc);
      wait;
    end process;
  end block;
end architecture;
