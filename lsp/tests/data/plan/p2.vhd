package p2 is
end package;
