entity parts is end entity;
architecture a of parts is
  type rec is record
    x : integer;
    f : bit_vector(0 to 3);
  end record;
  signal v : bit_vector(7 downto 0) := x"00";
  signal r : rec := (0, "0000");
begin
  drive: process
  begin
    wait for 1 ns;
    v(3 downto 0) <= "1010";
    wait for 1 ns;
    v(7 downto 6) <= "11";
    r.x <= 4;
    wait for 1 ns;
    r.f(1 to 2) <= "11";
    v(5) <= '1';
    wait for 1 ns;
    r.f(0) <= '1';
    wait;
  end process;
  -- sensitive to a slice and to a record element only
  low: process (v(3 downto 0), r.f)
  begin
    report "low: v=" & to_string(v) & " f=" & to_string(r.f);
  end process;
  elem: process
  begin
    wait on v(6), r.x;
    report "elem: v(6)=" & bit'image(v(6)) & " x=" & integer'image(r.x);
  end process;
end architecture;
