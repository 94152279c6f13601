entity inl is end entity;
architecture a of inl is
  function g(n : integer) return integer is
  begin
    return n + 1;
  end function;
begin
  p: process
    function h(n : integer) return integer is
      variable s : integer := 0;
    begin
      for i in 1 to n loop s := s + i; end loop;
      return s;
    end function;
    function r(n : natural) return natural is
    begin
      if n = 0 then return 0; end if;
      return n + r(n - 1);
    end function;
    variable acc : integer := 0;
  begin
    for k in 1 to 100 loop
      acc := acc + h(k mod 8) + g(k) + r(k mod 5);
    end loop;
    report "acc=" & integer'image(acc);
    wait;
  end process;
end architecture;
