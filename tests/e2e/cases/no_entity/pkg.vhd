package only_a_package is
end package;
