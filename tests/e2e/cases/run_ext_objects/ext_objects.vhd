package ext_pkg is
  constant depth : integer := 16;
  signal ready : bit := '0';
end package;

entity leaf is
  generic (id : integer := 0);
end entity;
architecture a of leaf is
  signal secret : integer := 40 + id;
  constant tag : string := "leaf" & integer'image(id);
begin
end architecture;

entity sink is end entity;
architecture a of sink is
  signal pulse : bit := '0';
  signal count : natural := 0;
begin
  process (pulse) begin
    if pulse = '1' then count <= count + 1; end if;
  end process;
end architecture;

entity ext_objects is end entity;
architecture t of ext_objects is
  type counter_t is protected
    procedure inc;
    impure function get return integer;
  end protected;
  type counter_t is protected body
    variable n : integer := 0;
    procedure inc is begin n := n + 1; end procedure;
    impure function get return integer is begin return n; end function;
  end protected body;
  shared variable hits : counter_t;
  constant three : integer := 3;
begin
  u: entity work.leaf generic map (id => 2);
  g: for i in 1 to 4 generate
    u: entity work.leaf generic map (id => i * 10);
  end generate;
  s: entity work.sink;

  b: block
    alias cnt is <<signal .ext_objects.s.count : natural>>;
  begin
    watch: process (cnt) begin
      report "count is " & integer'image(cnt) & ", u.secret " & integer'image(<<signal ^.u.secret : integer>>);
    end process;
  end block;

  p: process
    alias abs_secret is <<signal .ext_objects.u.secret : integer>>;
    alias rel_secret is <<signal u.secret : integer>>;
    alias pulse is <<signal .ext_objects.s.pulse : bit>>;
  begin
    report "absolute " & integer'image(abs_secret) & ", relative " & integer'image(rel_secret);
    report "g(3) " & integer'image(<<signal .ext_objects.g(3).u.secret : integer>>)
      & ", g(three + 1) " & integer'image(<<signal g(three + 1).u.secret : integer>>);
    report "tag " & <<constant .ext_objects.g(2).u.tag : string>>
      & ", id " & integer'image(<<constant .ext_objects.g(1).u.id : integer>>);
    report "depth " & integer'image(<<constant @work.ext_pkg.depth : integer>>)
      & ", ready " & bit'image(<<signal @ext_pkg.ready : bit>>);
    pulse <= '1';
    wait for 1 ns;
    <<signal .ext_objects.s.pulse : bit>> <= '0';
    wait for 1 ns;
    pulse <= '1';
    wait on <<signal s.count : natural>>;
    report "count after wait " & integer'image(<<signal s.count : natural>>);
    <<variable .ext_objects.hits : counter_t>>.inc;
    hits.inc;
    report "hits " & integer'image(<<variable hits : counter_t>>.get);
    abs_secret <= force 99;
    wait for 0 ns;
    report "forced " & integer'image(rel_secret);
    <<signal u.secret : integer>> <= release;
    wait for 0 ns;
    report "released " & integer'image(rel_secret);
    wait;
  end process;
end architecture;
