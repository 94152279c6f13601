entity spin is end entity;
architecture a of spin is
begin
  p: process
    variable n : natural := 0;
  begin
    report "spinning";
    loop
      n := n + 1;
    end loop;
  end process;
end architecture;
