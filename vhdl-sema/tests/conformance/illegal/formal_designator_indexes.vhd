-- Every index and slice bound in a formal designator is static, the last one too.
package formal_pairs is
  type pair is record a : bit_vector(0 to 3); b : integer; end record;
  function weight (p : pair) return integer;
end package;

package body formal_pairs is
  function weight (p : pair) return integer is
  begin
    return p.b;
  end function;
end package body;

use work.formal_pairs.all;
entity formal_user is
end entity;

architecture a of formal_user is
begin
  process
    variable i, w : integer := 1;
  begin
    w := weight(p.a(0 to 3) => "0000", p.b => 1);
    w := weight(p.a(i) => '1', p.a(1 to 3) => "000", p.b => 2);
    w := weight(p.a(0 to i) => "00", p.a(2 to 3) => "11", p.b => 3);
    wait;
  end process;
end architecture;

entity formal_leaf is
  port (v : in bit_vector(3 downto 0));
end entity;

architecture a of formal_leaf is
begin
end architecture;

entity formal_top is
  generic (g : integer := 1);
end entity;

architecture a of formal_top is
  constant k : integer := 2;
  signal s : bit;
begin
  fixed : entity work.formal_leaf port map (v(k) => s, v(3) => '0', v(1 downto 0) => "00");
  by_generic : entity work.formal_leaf
    port map (v(g) => s, v(3) => '0', v(2) => '0', v(0) => '0');
end architecture;
