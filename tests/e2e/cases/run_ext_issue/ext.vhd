entity leaf is end entity;
architecture a of leaf is signal secret : integer := 42; begin end architecture;
entity tb is end entity;
architecture t of tb is
begin
  u: entity work.leaf;
  p: process
    alias s is <<signal .tb.u.secret : integer>>;
    variable total : integer := 0;
  begin
    total := integer'value(" 12 ") + s;
    report "total=" & integer'image(total);
    wait;
  end process;
end architecture;
