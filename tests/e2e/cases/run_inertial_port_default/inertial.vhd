entity child is
  port (p : in integer := 7;
        q : in bit_vector(3 downto 0) := "1010");
end entity;

architecture a of child is
begin
  process (p, q)
  begin
    report "p=" & integer'image(p) & " q=" & to_string(q);
  end process;
end architecture;

entity tb is
end entity;

architecture sim of tb is
  signal s : integer := 42;
  signal v : bit_vector(3 downto 0) := "0011";
begin
  -- The anonymous signals start at the ports' defaults, then take the actuals' values.
  u : entity work.child port map (p => inertial s, q => inertial v);
end architecture;
