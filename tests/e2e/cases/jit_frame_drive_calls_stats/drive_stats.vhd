-- Drives whose values call functions the interpreter makes for compiled code: each call's tier
-- is counted before its drive, an impure function (kind -14) and an omitted actual (-12); the
-- call of a function that compiles is a direct call and counts nothing.
entity drive_stats is end entity;
architecture a of drive_stats is
  signal s, t, u : integer := 0;
  impure function stamp(n : integer := 3) return integer is
  begin
    return n * 2 + now / 1 ns;
  end function;
  function twice(n : integer) return integer is
  begin
    return 2 * n;
  end function;
begin
  p: process
  begin
    for k in 1 to 5 loop
      s <= stamp(k);
      t <= stamp after 1 ns;
      u <= twice(k) + 1;
      wait for 2 ns;
    end loop;
    report integer'image(s) & " " & integer'image(t) & " " & integer'image(u);
    wait;
  end process;
end architecture;
