entity implicit_sigs is end entity;
architecture a of implicit_sigs is
  signal s : integer := 0;
  signal v : bit_vector(1 downto 0) := "00";
begin
  stim: process
  begin
    wait for 1 ns;
    s <= 1;
    wait for 2 ns;
    s <= 1;
    v(0) <= '1';
    wait for 4 ns;
    s <= 3;
    wait;
  end process;

  mon: process
    variable tx0 : bit;
  begin
    tx0 := s'transaction;
    for i in 0 to 10 loop
      report "s=" & integer'image(s) & " delayed=" & integer'image(s'delayed(2 ns))
        & " delayed0=" & integer'image(s'delayed) & " stable5=" & boolean'image(s'stable(5 ns))
        & " stable=" & boolean'image(s'stable) & " quiet1=" & boolean'image(s'quiet(1 ns))
        & " toggled=" & boolean'image(s'transaction /= tx0) & " v1=" & bit'image(v'delayed(1 ns)(0))
        & " vq=" & boolean'image(v(0)'quiet(2 ns));
      wait for 1 ns;
    end loop;
    wait;
  end process;
end architecture;
