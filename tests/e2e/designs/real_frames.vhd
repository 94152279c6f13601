-- REAL parameters and locals in subprograms that keep a frame: a procedure that waits, one
-- that reports, a function of an integer result; `mode` picks the error a run ends with.
entity real_frames is
  generic (mode : natural := 0);
end entity;

architecture a of real_frames is
  subtype gain_t is real range 0.0 to 8.0;
  procedure accumulate(x : real; gain : gain_t; n : integer; acc : inout integer; msg : in string) is
    variable t : real := 0.0;
    variable lim : real := 1000.0;
  begin
    for i in 1 to n loop
      t := t * 0.5 + x * gain / real(i);
      if t > lim then t := lim; end if;
    end loop;
    if mode = 2 and acc > 5000 then t := t / (lim - 1000.0); end if;
    acc := acc + integer(t);
    if acc mod 7 = 3 then report msg & " " & real'image(t) & " " & integer'image(acc); end if;
  end procedure;
  function scaled(k : integer; f : real) return integer is
    variable r : real := real(k);
    variable c : real;
  begin
    c := 0.25;
    for i in 1 to 3 loop
      r := r * f + c;
    end loop;
    if k mod 50 = 7 then report "scaled " & real'image(r); end if;
    if mode = 3 and k > 90 then return integer(r * 1.0e9); end if;
    return integer(r) mod 1000;
  end function;
  procedure pulse(signal s : out bit; w : real; n : integer) is
    variable t : real := 0.0;
    variable d : real := w;
  begin
    for i in 1 to n loop
      t := t + d;
      d := d * 0.5;
      s <= '1';
      wait for 1 ns;
      s <= '0';
      wait for 1 ns;
    end loop;
    if mode = 4 then d := d * 1.0e308 * 1.0e10; end if;
    report "pulse " & real'image(t) & " " & real'image(d);
  end procedure;
  signal clk, s : bit;
begin
  clk <= not clk after 5 ns when now < 1 us;
  p : process (clk)
    variable acc : integer := 0;
    variable x : real := 0.5;
  begin
    if clk = '1' then
      x := x * 1.01 + 0.125;
      if mode = 1 and acc > 5000 then
        accumulate(x, x * 4.0, 4, acc, "acc");
      else
        accumulate(x, 1.5, 4, acc, "acc");
      end if;
      acc := acc + scaled(acc mod 100, 1.25);
    end if;
    if now > 990 ns then report integer'image(acc); end if;
  end process;
  q : process
  begin
    pulse(s, 3.0, 4);
    wait for 100 ns;
    if now > 500 ns then wait; end if;
  end process;
end architecture;
