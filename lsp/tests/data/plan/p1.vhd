package p1 is
end package;
