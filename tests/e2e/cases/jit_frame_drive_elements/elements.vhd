-- Drives of elements of arrays of vectors at indices computed at run time, and byte operands
-- made of such elements, integer conversions, shifts by run-time counts and aggregates.
library ieee;
use ieee.std_logic_1164.all, ieee.numeric_std.all;
entity elements is end;
architecture a of elements is
  constant N : positive := 4;
  type words is array (0 to N) of unsigned(7 downto 0);
  type down_words is array (N downto 1) of std_logic_vector(5 downto 0);
  signal w : words := (others => (others => '0'));
  signal dw : down_words := (others => "000001");
  signal r : std_logic_vector(7 downto 0) := x"81";
  signal bs_seen : bit_vector(0 to 4);
  signal t : unsigned(7 downto 0) := x"00";
  signal s : signed(5 downto 0) := "000000";
  signal clk : std_logic := '0';
  signal k : natural := 0;
  subtype m6 is std_logic_vector(5 downto 0);
  signal m : m6 := "000000";
begin
  g: for i in 0 to N - 1 generate
    p: process (clk)
    begin
      if rising_edge(clk) then
        w(i + 1) <= w(i) + i + 1;
      end if;
    end process;
  end generate;

  -- Indices from a variable, both directions, with `after`.
  q: process (clk)
    variable j : integer := 1;
    variable bv : bit_vector(7 downto 0) := "10000001";
    variable bs : bit_vector(0 to 4) := "11001";
  begin
    if rising_edge(clk) then
      dw(j) <= dw(N + 1 - j) xor "101010" after 1 ns;
      dw(N + 1 - j) <= std_logic_vector(to_unsigned(k * 13, 6));
      j := j mod N + 1;
      bv := bv rol k;
      bs := bs ror (k + 1);
      bs_seen <= bs srl (k mod 3);
      r <= to_stdlogicvector(bv);
      t <= to_unsigned(k * 7 + 1, 8) srl (k mod 3);
      s <= to_signed(5 - 3 * k, 6);
      m <= std_logic_vector(s) xor m6'(others => clk) xor m6'('1', '0', '1', '1', '0', '0');
      w(0) <= w(0) + ('0', '0', '0', '0', '0', '1', '1', '0');
    end if;
  end process;

  clock: process
  begin
    for c in 1 to 6 loop
      clk <= '1';
      wait for 5 ns;
      clk <= '0';
      k <= k + 1;
      wait for 5 ns;
    end loop;
    report "w4=" & to_hstring(w(N)) & " dw1=" & to_string(dw(1)) & " r=" & to_string(r) &
           " t=" & to_string(t) & " s=" & to_string(s) & " m=" & to_string(m) & " bs=" & to_string(bs_seen);
    wait;
  end process;
end;
