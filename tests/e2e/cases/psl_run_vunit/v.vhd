entity e is end entity;
architecture a of e is
  signal clk, req : bit := '0';
begin
  clk <= not clk after 5 ns;
end architecture;

vunit v (e) {
  default clock is clk'event and clk = '1';
  property p is always req;
  assert p;
}
