package pkg is
  constant width : integer := 8;
end package;
