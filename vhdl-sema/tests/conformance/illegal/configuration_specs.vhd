entity leaf is port (i : in bit := '0'); end;
architecture a of leaf is begin end;
entity top is end;
architecture a of top is
  component c1 port (i : in bit := '0'); end component;
  component c2 port (i : in bit := '0'); end component;
  for u1 : c2 use entity work.leaf;
  for u2 : c1 use entity work.leaf;
  for u2 : c1 use entity work.leaf;
  for b1 : c1 use entity work.leaf;
begin
  u1 : c1;
  u2 : c1;
  b1 : block begin end block;
end;
