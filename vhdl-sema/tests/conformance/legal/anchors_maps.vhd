-- Association, configuration specification and record element errors stand at the element
-- or specification that holds the fault.
entity leaf is
  port (i : in bit := '0'; o : out bit);
end entity;

architecture a of leaf is
begin
end architecture;

entity top is
end entity;

architecture a of top is
  component c1
    port (i : in bit := '0'; o : out bit);
  end component;
  component c2
    port (i : in bit := '0'; o : out bit);
  end component;
  for u1 : c2 use entity work.leaf;
  constant k : bit := '0';
  signal s : bit;
  type pair is record
    good : bit;
    bad : no_such_type;
  end record;
  type ft is file of integer;
  type holder is record
    good : bit;
    held : ft;
  end record;
begin
  u1 : c1 port map (i => s, o => s);
  u2 : entity work.leaf
    port map (i => s,
              o => k);
end architecture;
