entity tb is
end entity;
