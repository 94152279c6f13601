-- An element associated with inertial is an implicit signal: it lags its actual by a delta,
-- as a whole port associated with inertial does.
package inertial_pkg is
  type rec is record x, y : bit; end record;
end package;
use work.inertial_pkg.all;
entity sub_inertial is
  port (r : in rec; w : in bit);
end entity;
architecture a of sub_inertial is
begin
  process (r, w) begin
    report "r.y=" & bit'image(r.y) & " w=" & bit'image(w);
  end process;
end architecture;
use work.inertial_pkg.all;
entity inertial_pieces is end entity;
architecture a of inertial_pieces is
  signal t : bit := '0';
begin
  u: entity work.sub_inertial port map (r.x => '0', r.y => inertial t, w => inertial t);
  process begin
    t <= '1';
    wait for 0 ns;
    report "t=" & bit'image(t);
    wait;
  end process;
end architecture;
