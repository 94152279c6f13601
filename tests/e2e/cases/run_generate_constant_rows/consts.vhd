-- Processes of generate iterations share their code also when they read constants declared in
-- the iteration (integer, real, boolean, time; from the parameter and from an outer iteration's
-- constant): in arithmetic, indexes, loop bounds, waits, calls, images and equivalent
-- processes. An array constant stays in each iteration's own code.
entity top is end entity;
architecture a of top is
  type ints is array (0 to 7) of integer;
  signal s : ints := (others => 0);
  signal c : ints := (others => 0);
  function weight(k : integer) return integer is
  begin
    return 10 * k;
  end function;
begin
  g: for i in 0 to 3 generate
    constant k : integer := i * 3 + 1;
    constant r : real := real(i) / 4.0;
    constant odd : boolean := i mod 2 = 1;
    constant delay : time := (i + 1) * 1 ns;
    constant pattern : bit_vector(0 to i) := (others => '1');
  begin
    p: process
      variable sum : integer := 0;
    begin
      for n in 0 to k loop
        sum := sum + n;
      end loop;
      wait for delay;
      s(i) <= sum + weight(k);
      wait for 0 ns;
      report "g(" & integer'image(i) & ") k=" & integer'image(k)
        & " r=" & real'image(r) & " odd=" & boolean'image(odd) & " delay=" & time'image(delay)
        & " pattern=" & to_string(pattern) & " s=" & integer'image(s(i)) & " at " & time'image(now);
      wait;
    end process;
    c(i) <= k * 2 when odd else -k;
    inner: for j in 0 to 1 generate
      constant kj : integer := k * 10 + j;
    begin
      q: process begin
        wait for 10 ns;
        report "inner " & integer'image(i) & "," & integer'image(j) & " kj=" & integer'image(kj)
          & " c=" & integer'image(c(i));
        wait;
      end process;
    end generate;
  end generate;
end architecture;
