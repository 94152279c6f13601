-- A signal's initial value names an instance elaborated after it.
entity leaf is end entity;
architecture a of leaf is signal secret : integer := 42; begin end architecture;
entity ext_early is end entity;
architecture t of ext_early is
  signal copy : integer := <<signal .ext_early.u.secret : integer>>;
begin
  u: entity work.leaf;
end architecture;
