entity tb_a is
end entity;
