entity generic_top is
  generic (width : positive := 4; name : string := "top"; period : time := 2 ns);
end entity;
architecture a of generic_top is
  constant mask : natural := 2 ** width - 1;
begin
  p: process
  begin
    report name & ": width " & integer'image(width) & ", mask " & integer'image(mask);
    wait for period;
    report "after one period";
    wait;
  end process;
end architecture;
