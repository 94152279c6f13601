entity leaf is end;
architecture a of leaf is begin end;
configuration cfg of nosuchlib.leaf is
  for a end for;
end configuration;
configuration cfg2 of work.leaf is
  for a end for;
end configuration;
