entity third is
end entity;
