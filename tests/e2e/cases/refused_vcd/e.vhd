entity e is
end entity;
