-- REAL'image and to_string of REAL values in reports compile in the frame form: plain decimal
-- texts, exponent forms of large and small values, negative zero and the extremes.
entity reals is
end entity;

architecture a of reals is
  type table is array (natural range <>) of real;
  constant values : table := (1.0, -2.5, 0.1, 1.0e16, 1.5e-7, -0.0, 123456.789, 9.999e-5, 1.0e-4,
                              real'high, real'low, 3.0e-300, -1.0e-320);
  signal clk : bit := '0';
  signal r : real := 0.0;
  signal k : natural := 0;
begin
  clk <= not clk after 5 ns when now < 130 ns;
  r <= values(k);

  p : process (clk)
  begin
    if clk = '1' then
      report real'image(r) & " " & to_string(r / 3.0) & " " & real'image(r * 0.5) & " " & real'image(2.0 ** 60);
      k <= (k + 1) mod 13;
    end if;
  end process;
end architecture;
