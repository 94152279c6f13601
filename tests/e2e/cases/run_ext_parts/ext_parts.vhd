package colors is
  type color is (red, green, blue);
end package;
use work.colors.all;
entity leaf is generic (id : integer := 0); end entity;
architecture a of leaf is
  signal s : integer := id;
  signal vec : bit_vector(7 downto 0) := x"A5";
  shared variable arr : integer_vector(1 to 3) := (1, 2, 3);
begin end architecture;

use work.colors.all;
entity ext_parts is end entity;
architecture t of ext_parts is
  signal mirror : integer := 0;
  signal follow : bit_vector(3 downto 0);
begin
  e: for c in color generate
    u: entity work.leaf generic map (id => color'pos(c) + 100);
  end generate;
  u: entity work.leaf generic map (id => 5);
  -- concurrent assignments reading external names
  mirror <= <<signal u.s : integer>> * 2;
  follow <= <<signal u.vec : bit_vector>>(3 downto 0);
  p: process
    alias v is <<signal u.vec : bit_vector(0 to 7)>>;
    alias a is <<variable u.arr : integer_vector>>;
  begin
    report "green " & integer'image(<<signal .ext_parts.e(green).u.s : integer>>);
    report "v(0) " & bit'image(v(0)) & " v " & to_string(v) & " left " & integer'image(v'left);
    report "bit 2 " & bit'image(<<signal u.vec : bit_vector>>(2));
    a(2) := 20;
    <<variable u.arr : integer_vector>>(3) := 30;
    report "arr " & integer'image(a(1)) & integer'image(a(2)) & integer'image(a(3));
    wait for 1 ns;
    report "mirror " & integer'image(mirror) & " follow " & to_string(follow);
    <<signal u.s : integer>> <= 6;
    v(0 to 3) <= "0000";
    wait for 1 ns;
    report "mirror " & integer'image(mirror) & " follow " & to_string(follow) & " event? " & boolean'image(<<signal u.s : integer>>'event);
    report "last " & integer'image(<<signal u.s : integer>>'last_value) & " stable " & boolean'image(v'stable);
    wait;
  end process;
end architecture;
