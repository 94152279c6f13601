entity branches is end entity;
architecture a of branches is
  type color is (red, green, blue, black);
begin
  p: process
    variable v : integer;
    variable c : color := red;
    variable text_len : natural := 0;
  begin
    for i in -2 to 12 loop
      if i < 0 then
        report integer'image(i) & " is negative";
      elsif i = 0 then
        report "zero";
      elsif i mod 2 = 0 and i > 8 then
        report integer'image(i) & " is even and above 8";
      else
        v := i;
      end if;
      case i is
        when -2 | -1 => null;
        when 0 => report "case zero";
        when 1 to 3 => report "case " & integer'image(i) & " in 1 to 3";
        when 7 | 11 => report "case " & integer'image(i) & " is 7 or 11";
        when others => v := v + 1;
      end case;
    end loop;
    report "v ends at " & integer'image(v);
    for k in color loop
      case k is
        when red | blue => report color'image(k) & " is red or blue";
        when green => report "green";
        when others => report "other: " & color'image(k);
      end case;
    end loop;
    c := blue;
    if c = blue and not (c = red) then
      report "blue, not red";
    end if;
    if c > green then
      report "blue comes after green";
    end if;
    if (c = red or c = blue) xor true then
      report "never";
    else
      report "xor false";
    end if;
    wait;
  end process;
end architecture;
