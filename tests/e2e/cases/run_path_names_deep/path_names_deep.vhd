-- An entity that instantiates itself through generate scopes: the names of objects, processes
-- and scopes at every level, and of the unlabelled processes elaboration makes.
entity leaf is
  generic (tag : natural);
  port (d : in bit; q : out bit);
end entity;
architecture rtl of leaf is
begin
  q <= d;
  lp: process
  begin
    report "leaf " & integer'image(tag) & " " & lp'path_name & " " & lp'instance_name;
    report "leaf d " & d'path_name & " " & q'instance_name;
    wait;
  end process;
end architecture;

entity deep is
  generic (d : natural := 3);
  port (x : in bit; y : out bit);
end entity;
architecture a of deep is
  signal s : bit_vector(0 to 1);
  constant level : string := deep'path_name;
begin
  more: if d > 0 generate
    signal m : bit;
  begin
    u: entity work.deep generic map (d => d - 1) port map (x => x, y => m);
    s(0) <= m;
  end generate;
  last: if d = 0 generate
    g: for i in 1 to 2 generate
      l: entity work.leaf generic map (tag => i) port map (d => x, q => s(i - 1));
    end generate;
  end generate;
  y <= s(0) xor s(1);
  p: process
  begin
    report integer'image(d) & " " & level & " " & p'path_name & " " & p'instance_name;
    report integer'image(d) & " s " & s'path_name & " " & s'instance_name;
    report integer'image(d) & " a " & a'instance_name;
    wait;
  end process;
end architecture;

entity deep_names is
end entity;
architecture t of deep_names is
  signal a, b : bit;
begin
  top: entity work.deep generic map (d => 3) port map (x => a, y => b);
end architecture;
