-- Stores of whole arrays check every element against the element subtype.
entity ranges is generic (f : natural := 0); end;
architecture a of ranges is
  type nat_arr is array (0 to 3) of natural;
  type nat_uarr is array (natural range <>) of natural;
  signal s : nat_arr;
begin
  process
    variable u : nat_arr;
    variable w : nat_uarr(0 to 1);
    variable k : integer := -257;
    variable iv : integer_vector(0 to 3) := (others => -1);
  begin
    case f is
      when 0 => u := (others => k);
      when 1 => u := (k, 1, 2, 3);
      when 2 => u(1) := k;
      when 3 => s <= (others => k); wait for 1 ns;
      when 4 => w := (0 => 1, 1 => k);
      when 5 => u := nat_arr(iv);
      when others => u := (others => 7); w := (0 => 1, 1 => 2); s <= (others => 3); wait for 1 ns;
    end case;
    report integer'image(u(0)) & integer'image(u(1)) & integer'image(s(0)) & integer'image(w(1));
    wait;
  end process;
end;
