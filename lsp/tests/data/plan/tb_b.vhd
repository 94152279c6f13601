entity tb_b is
  generic (G1 : integer; G2 : string);
end entity;
