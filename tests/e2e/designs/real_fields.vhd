-- REAL fields of record variables and of elements of record arrays read and written by process
-- code, in a process without REAL locals and in one with them; modes 1-4 end on a value outside
-- a field's subtype or an index outside, in either process.
entity rf is
  generic (mode : natural := 0);
end entity;

architecture a of rf is
  type lvl_t is record
    level : real;
    count : integer;
    gain  : real range 0.0 to 10.0;
  end record;
  type lvls_t is array (0 to 2) of lvl_t;
  signal s : real := 0.0;
  signal n : integer := 0;
  signal t : real := 0.0;
begin
  p : process
    variable lm : lvl_t := (level => 0.5, count => 0, gain => 2.0);
    variable ls : lvls_t := (others => (level => 1.5, count => 1, gain => 3.0));
  begin
    for k in 1 to 6 loop
      lm.level := lm.level + 0.25;
      if lm.level > 1.5 then lm.count := lm.count + 1; end if;
      n <= integer(lm.level * lm.gain) + integer(ls(k mod 3).level * 2.0);
      s <= lm.level;
      ls(k mod 3).level := ls(k mod 3).level + lm.gain;
      ls(k mod 3).gain := lm.gain + real(k);
      if mode = 1 and k = 4 then lm.gain := lm.level * 8.0; end if;
      if mode = 2 and k = 4 then lm.level := ls(k).level; end if;
      wait for 1 ns;
    end loop;
    report integer'image(lm.count) & " " & real'image(s) & " " & integer'image(n) & " " & real'image(ls(1).level);
    wait;
  end process;

  q : process
    variable r : lvl_t := (level => -1.0, count => 3, gain => 0.5);
    variable rs : lvls_t := (others => (level => 0.0, count => 0, gain => 1.0));
    variable acc : real := 0.0;
  begin
    for k in 0 to 5 loop
      acc := acc + r.level * r.gain + rs(k mod 3).gain;
      r.level := acc / 4.0;
      rs(k mod 3).gain := rs((k + 1) mod 3).gain + 0.5;
      if mode = 3 and k = 3 then rs(1).gain := acc + 20.0; end if;
      if mode = 4 and k = 3 then acc := rs(k).level; end if;
      t <= r.level;
      wait for 1 ns;
    end loop;
    report real'image(acc) & " " & real'image(rs(2).gain) & " " & real'image(t);
    wait;
  end process;
end architecture;
