entity leaf is
  port (i : in bit; o : out bit);
end;
architecture a of leaf is begin o <= i; end;

entity top is end;
architecture a of top is
  signal s, t : bit;
  function inv (x : bit) return bit is begin return not x; end;
begin
  ok : entity work.leaf port map (i => inv(s), inv(o) => t);
  u1 : entity work.leaf port map (i => s, o => inv(t));
  u2 : entity work.leaf port map (i => s, inv(o) => open);
  u3 : entity work.leaf port map (o => t, s);
end;
