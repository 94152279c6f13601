package types_pkg is
  constant greeting : string := "hello from the kit";
end package;
