entity waveforms is end entity;
architecture a of waveforms is
  signal n : integer := 0;
  signal b : bit_vector(1 to 3) := "000";
begin
  drive: process
  begin
    n <= 1 after 1 ns, 2 after 2 ns, 3 after 4 ns;
    b <= "100" after 1 ns, "010" after 3 ns, "001" after 5 ns;
    wait for 3 ns;
    -- inertial: the pending 3 at 4 ns is replaced by the new waveform
    n <= 10 after 2 ns, 20 after 3 ns;
    wait;
  end process;
  watch: process
  begin
    wait on n, b;
    report "n=" & integer'image(n) & " b(1)=" & bit'image(b(1)) & " b(2)=" & bit'image(b(2)) & " b(3)=" & bit'image(b(3));
  end process;
end architecture;
