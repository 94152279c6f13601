-- A function that reports, called in an assignment whose target's range check then fails: the
-- report appears once, compiled or interpreted.
entity report_assign is end entity;
architecture a of report_assign is
  function noisy(v : bit_vector) return natural is
    alias xv : bit_vector(v'length - 1 downto 0) is v;
  begin
    assert xv(0) = '0' report "noisy: odd " & integer'image(v'length) severity error;
    return v'length;
  end function;
begin
  p: process
    variable total : integer range -8 to 7 := 0;
    variable b : bit_vector(2 downto 0) := "001";
  begin
    for k in 1 to 4 loop
      total := total + noisy(b);
      report "total " & integer'image(total);
    end loop;
    wait;
  end process;
end architecture;
