-- Results of several lengths compared and assigned in long loops of a process.
entity open_compare is
end entity;
architecture a of open_compare is
  function word(n : natural) return string is
  begin
    if n mod 4 = 0 then return ""; end if;
    if n mod 4 = 1 then return "a"; end if;
    if n mod 4 = 2 then return "three-ish"; end if;
    return "other";
  end function;
  function long(n : natural) return string is
    variable r : string(1 to 60000) := (others => 'l');
  begin
    if n mod 8 = 0 then return "short"; end if;
    r(1 + n mod 60000) := 'X';
    return r;
  end function;
  -- Compared by function code.
  function rank(p : string; n : natural) return integer is
  begin
    if word(n) = "other" then return 3; end if;
    if word(n) < p then return 1; end if;
    return 0;
  end function;
begin
  process
    variable s5 : string(1 to 5);
    variable s9 : string(1 to 9);
    variable eq, ne, lt, ge, cut, hits, longs, rk : integer := 0;
  begin
    for k in 0 to 199999 loop
      if word(k) = "other" then eq := eq + 1; end if;
      if "a" /= word(k) then ne := ne + 1; end if;
      if word(k) < "b" then lt := lt + 1; end if;
      if word(k) >= word(k + 1) then ge := ge + 1; end if;
      rk := rk + rank("b", k);
      case k mod 4 is
        when 2 => s9 := word(k);
        when 3 => s5 := word(k);
        when others => cut := cut + 1;
      end case;
    end loop;
    -- Each result 60000 bytes: kept in the arena, a few thousand would fill it.
    for k in 0 to 3999 loop
      if long(k) /= "short" then longs := longs + 1; end if;
      if long(k) = long(k + 8) then hits := hits + 1; end if;
    end loop;
    report "eq " & integer'image(eq) & " ne " & integer'image(ne) & " lt " & integer'image(lt) &
           " ge " & integer'image(ge) & " rk " & integer'image(rk) & " cut " & integer'image(cut) & " " & s5 & s9;
    report "longs " & integer'image(longs) & " hits " & integer'image(hits);
    wait;
  end process;
end architecture;
