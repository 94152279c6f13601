-- A shared variable of a type that is not protected, read and written through an external
-- name while its owner changes it: every read sees the current value.
entity holder is end entity;
architecture a of holder is
  shared variable level : integer := 1;
begin
  owner: process
  begin
    level := 2;
    wait for 2 ns;
    report "owner sees " & integer'image(level);
    level := 3;
    wait;
  end process;
end architecture;

entity ext_shared is end entity;
architecture t of ext_shared is
begin
  h: entity work.holder;
  p: process
    alias lv is <<variable .ext_shared.h.level : integer>>;
  begin
    wait for 1 ns;
    report "first " & integer'image(lv);
    lv := lv + 40;
    wait for 2 ns;
    report "then " & integer'image(lv) & ", direct " & integer'image(<<variable h.level : integer>>);
    <<variable h.level : integer>> := 7;
    report "last " & integer'image(lv);
    wait;
  end process;
end architecture;
