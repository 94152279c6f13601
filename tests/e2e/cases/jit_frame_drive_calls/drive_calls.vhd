-- Signal assignments whose values call functions that do not compile into the drive: the
-- interpreter evaluates and drives each for compiled code, so every report comes once; `which`
-- picks a failure after a report, reported once at the assignment: 1 a negative delay, 2 a value
-- outside the target's subtype, 3 an index outside the target.
entity drive_calls is
  generic (which : natural := 0);
end entity;
architecture a of drive_calls is
  signal clk : bit := '0';
  signal s, t : integer := 0;
  signal small : integer range 0 to 9 := 0;
  signal v : bit_vector(3 downto 0) := "0000";
  signal arr : integer_vector(0 to 3) := (others => 0);
  type pair is record a, b : integer; end record;
  signal pr : pair := (0, 0);
  function noisy(n : integer) return integer is
  begin
    report "noisy " & integer'image(n);
    return n + 1;
  end function;
  function bits(n : integer) return bit_vector is
    variable r : bit_vector(3 downto 0);
    variable m : integer := n;
  begin
    for i in 0 to 3 loop
      if m mod 2 = 1 then r(i) := '1'; else r(i) := '0'; end if;
      m := m / 2;
    end loop;
    report "bits " & integer'image(n);
    return r;
  end function;
  impure function tick return time is
  begin
    report "tick";
    return 1 ns;
  end function;
begin
  clk <= not clk after 5 ns when now < 50 ns;

  p: process (clk)
    variable x : integer := 0;
    variable k : integer := 0;
  begin
    if clk = '1' then
      x := x + 1;
      s <= noisy(x);
      t <= noisy(x) after 2 ns, noisy(x + 10) after 4 ns;
      v <= bits(x);
      arr(x mod 4) <= noisy(-x);
      pr <= (noisy(x), x);
      s <= transport noisy(2 * x) after tick;
      if which = 1 then
        t <= noisy(x) after (2 - x) * 1 ns;
      elsif which = 2 then
        small <= noisy(3 * x);
      elsif which = 3 then
        k := x + 1;
        arr(k) <= noisy(k);
      end if;
    end if;
  end process;

  q: process (s, t, v, arr, pr)
  begin
    report "s " & integer'image(s) & " t " & integer'image(t) & " v " & to_string(v) & " arr " &
      integer'image(arr(0)) & integer'image(arr(1)) & integer'image(arr(2)) & integer'image(arr(3)) &
      " pr " & integer'image(pr.a) & "," & integer'image(pr.b);
  end process;
end architecture;
