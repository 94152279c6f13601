package pk is
  constant c : integer := 1;
  function f(x : integer) return integer;
  procedure show;
  signal sv : integer;
end package;
package body pk is
  function f(x : integer) return integer is
    variable v : integer;
  begin
    report "pk.f.v path " & v'path_name;
    report "pk.f.v inst " & v'instance_name;
    report "pk.f.x path " & x'path_name;
    report "pk.f path " & f'path_name;
    return x;
  end function;
  procedure show is
  begin
    report "pk.c path " & c'path_name;
    report "pk.c inst " & c'instance_name;
    report "pk.sv path " & sv'path_name;
    report "pk path " & pk'path_name;
    report "pk inst " & pk'instance_name;
  end procedure;
end package body;

entity leaf is
  generic (n : integer := 0);
  port (pin : in bit := '0');
end entity;
architecture a of leaf is
  signal s : bit;
begin
  lp: process
    variable lv : integer;
    procedure inner(q : integer) is
      variable iv : integer;
    begin
      report "leaf.inner path " & inner'path_name;
      report "leaf.inner.iv path " & iv'path_name;
      report "leaf.inner.iv inst " & iv'instance_name;
    end procedure;
  begin
    report "leaf.s path " & s'path_name;
    report "leaf.s inst " & s'instance_name;
    report "leaf.lv path " & lv'path_name;
    report "leaf.lv inst " & lv'instance_name;
    report "leaf.pin path " & pin'path_name;
    report "leaf.n inst " & n'instance_name;
    report "leaf.lp path " & lp'path_name;
    report "leaf.lp inst " & lp'instance_name;
    report "leaf.leaf path " & leaf'path_name;
    report "leaf.leaf inst " & leaf'instance_name;
    report "leaf.a path " & a'path_name;
    report "leaf.a inst " & a'instance_name;
    inner(1);
    wait;
  end process;
end architecture;

entity top is end entity;
architecture rtl of top is
  component leaf is
    generic (n : integer := 0);
    port (pin : in bit := '0');
  end component;
  signal ts : bit;
begin
  c1: leaf port map (pin => ts);
  g: for i in 1 to 2 generate
    signal gs : bit;
  begin
    gp: process
    begin
      report "top.g.gs path " & gs'path_name;
      report "top.g.gs inst " & gs'instance_name;
      report "top.g.gp path " & gp'path_name;
      report "top.g.gp inst " & gp'instance_name;
      report "top.g.i path " & i'path_name;
      wait;
    end process;
  end generate;
  u2: entity work.leaf generic map (n => 2);
  b: block
    signal bs : bit;
  begin
    assert false report "top.b.bs path " & bs'path_name severity note;
    assert false report "top.b.bs inst " & bs'instance_name severity note;
  end block;
  process
    variable uv : integer;
  begin
    report "top.unlabelled.uv path " & uv'path_name;
    report "top.unlabelled.uv inst " & uv'instance_name;
    report "top.ts inst " & ts'instance_name;
    report "top.top path " & top'path_name;
    report "top.top inst " & top'instance_name;
    report "top.rtl simple " & rtl'simple_name;
    report "call " & integer'image(work.pk.f(3));
    work.pk.show;
    wait;
  end process;
end architecture;
