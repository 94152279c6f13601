entity alias_dir is end entity;
architecture t of alias_dir is
  signal vec : bit_vector(7 downto 0) := x"A5";
begin
  p: process
    alias v : bit_vector(0 to 7) is vec;
    alias w is <<signal vec : bit_vector(0 to 7)>>;
  begin
    v(0 to 3) <= "0000";
    wait for 1 ns;
    report to_string(vec);
    w(0 to 1) <= "11";
    wait for 1 ns;
    report to_string(vec) & " " & to_string(w) & " " & bit'image(w(0));
    wait;
  end process;
end architecture;
