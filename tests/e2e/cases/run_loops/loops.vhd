entity loops is end entity;
architecture a of loops is
begin
  p: process
    variable sum : integer := 0;
    variable count : natural := 0;
    variable k : integer;
  begin
    for i in 1 to 10 loop
      sum := sum + i;
    end loop;
    report "for 1 to 10: " & integer'image(sum);
    sum := 0;
    for i in 10 downto 1 loop
      sum := sum * 2 + i;
    end loop;
    report "for 10 downto 1: " & integer'image(sum);
    for i in 5 to 1 loop
      report "never";
    end loop;
    report "null range done";
    sum := 0;
    for i in 1 to 20 loop
      next when i mod 3 = 0;
      exit when i > 10;
      sum := sum + i;
    end loop;
    report "next and exit: " & integer'image(sum);
    k := 1;
    while k < 1000 loop
      k := k * 3;
      count := count + 1;
    end loop;
    report "while: " & integer'image(k) & " after " & integer'image(count);
    count := 0;
    outer: for i in 1 to 5 loop
      inner: for j in 1 to 5 loop
        next outer when j > i;
        exit outer when i * j = 12;
        count := count + 1;
      end loop inner;
    end loop outer;
    report "nested: " & integer'image(count);
    k := 0;
    loop
      k := k + 7;
      exit when k > 50;
    end loop;
    report "plain loop: " & integer'image(k);
    for c in character'('a') to 'e' loop
      count := count + character'pos(c);
    end loop;
    report "characters: " & integer'image(count);
    for b in boolean loop
      report "boolean " & boolean'image(b);
    end loop;
    wait;
  end process;
end architecture;
