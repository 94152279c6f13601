entity division is end entity;
architecture a of division is
begin
  p: process
    variable d : integer := 2;
    variable q : integer;
  begin
    loop
      q := 12 / d;
      report "12 / " & integer'image(d) & " = " & integer'image(q);
      d := d - 1;
    end loop;
  end process;
end architecture;
