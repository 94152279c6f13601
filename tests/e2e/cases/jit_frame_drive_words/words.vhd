-- Compiled drives of elements of arrays stored as words (integers, bits, booleans), the last one
-- outside the element subtype: the interpreter reports it.
entity words is end;
architecture a of words is
  type ints is array (0 to 3) of integer range -5 to 50;
  signal t : ints := (others => 0);
  signal bv : bit_vector(7 downto 0) := x"0F";
  type bools is array (natural range <>) of boolean;
  signal bs : bools(1 to 3) := (others => false);
begin
  p: process
  begin
    for i in 1 to 3 loop
      t(2) <= t(2) + 7 after 1 ns;
      t(0) <= i;
      bv(7) <= '1';
      bv(0) <= '0' after 2 ns;
      bs(2) <= true;
      wait for 3 ns;
    end loop;
    t(3) <= 60;
    wait;
  end process;
  m: process (t, bv, bs)
  begin
    report integer'image(t(0)) & " " & integer'image(t(2)) & " " & bit'image(bv(7)) & bit'image(bv(0)) & " " & boolean'image(bs(2));
  end process;
end;
