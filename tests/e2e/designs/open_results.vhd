-- Functions whose returns differ in length, their results assigned, reported and concatenated.
entity open_results is
  generic (bad : integer := 0);
end entity;
architecture a of open_results is
  function word(n : natural) return string is
  begin
    if n = 0 then return ""; end if;
    if n = 1 then return "a"; end if;
    if n mod 3 = 0 then return "three-ish"; end if;
    return "other";
  end function;
  function big(n : natural) return string is
    variable r : string(1 to 5000) := (others => 'b');
  begin
    if n = 0 then return "none"; end if;
    r(n) := 'X';
    return r;
  end function;
  function bits(n : natural) return bit_vector is
  begin
    if n mod 2 = 0 then return "10"; end if;
    return "0110";
  end function;
  -- Results taken by function code: stored into locals of their length.
  function framed(n : natural) return string is
    variable r5 : string(1 to 5) := "-----";
    variable r9 : string(1 to 9) := (others => '-');
    variable r0 : string(1 to 0);
  begin
    if n = 0 then r0 := word(n); return "<>"; end if;
    if n mod 3 = 0 then r9 := word(n); return "<" & r9 & ">"; end if;
    if n = 1 then return "<a>"; end if;
    if n = 7777 then r5 := word(1); end if;
    r5 := word(n);
    return "<" & r5 & ">";
  end function;
  -- Results passed on by a return; a result longer than a function's scratch area.
  function relay(n : natural) return string is
  begin
    if n = 7 then return "seven"; end if;
    return word(n);
  end function;
  function long(n : natural) return string is
    variable r : string(1 to 600) := (others => 'l');
  begin
    r(1 + n mod 600) := 'X';
    return r;
  end function;
  function head(n : natural) return string is
    variable r : string(1 to 600);
  begin
    r := long(n);
    return r(1 to 4);
  end function;
  -- Concatenations with parts of run-time length: returned, stored, assigned.
  function wrap(n : natural) return string is
  begin
    return "<" & word(n) & '>';
  end function;
  function both(n : natural) return string is
    variable r : string(1 to 12);
  begin
    if n mod 3 = 0 then r := "[" & word(n) & "]" & 'x'; return r; end if;
    return wrap(n) & word(n);
  end function;
begin
  process
    variable s0 : string(1 to 0);
    variable s1 : string(1 to 1) := "-";
    variable s5 : string(1 to 5) := "-----";
    variable s9 : string(1 to 9) := (others => '-');
    variable b4 : string(1 to 4) := "----";
    variable b5000 : string(1 to 5000);
    variable v2 : bit_vector(3 downto 2);
    variable v4 : bit_vector(0 to 3);
    variable sum : integer := 0;
    variable w7 : string(1 to 7) := (others => '-');
    variable w11 : string(1 to 11) := (others => '-');
  begin
    for i in 0 to 400 loop
      if i = 0 then
        s0 := word(i);
        b4 := big(i);
      elsif i = 1 then
        s1 := word(i);
      elsif i mod 3 = 0 then
        s9 := word(i);
      else
        s5 := word(i);
      end if;
      if i mod 2 = 0 then v2 := bits(i); else v4 := bits(i); end if;
      if i > 0 and i <= 5000 then
        b5000 := big(i);
        sum := sum + character'pos(b5000(i)) + character'pos(b5000(1));
      end if;
      if framed(i)(2) = 't' then sum := sum + 1; end if;
      if i > 1 and i mod 3 = 0 then w11 := wrap(i); elsif i > 1 then w7 := wrap(i); end if;
      if i > 1 and i mod 3 = 0 then w11 := word(i) & "|" & 'y'; end if;
      if i > 1 then sum := sum + both(i)'length; end if;
      if head(i)(i mod 4 + 1) = 'X' then sum := sum + 1; end if;
      if i > 0 and i mod 3 = 0 then s9 := relay(i); elsif i > 1 and i /= 7 then s5 := relay(i); end if;
      if i mod 50 = 0 then
        report "[" & word(i) & "] [" & s1 & s5 & s9 & "] " & integer'image(sum) & " " & b4;
        report word(i + 1) & relay(i + 7) & head(i);
      end if;
    end loop;
    report both(3) & both(4) & w7 & w11;
    report "v2 " & bit'image(v2(3)) & bit'image(v2(2)) & " v4 " & bit'image(v4(1)) & bit'image(v4(3));
    report "[" & word(4) & "|" & word(3) & "|" & word(0) & "|" & word(1) & "]";
    if bad = 1 then s5 := word(3); end if;
    if bad = 2 then b4 := big(7); end if;
    if bad = 3 then v2 := bits(1); end if;
    if bad = 4 then report framed(7777); end if;
    if bad = 5 then s9 := relay(7); end if;
    if bad = 6 then w7 := wrap(3) & ""; end if;
    wait;
  end process;
end architecture;
