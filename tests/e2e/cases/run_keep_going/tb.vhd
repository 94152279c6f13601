entity tb is
end entity;
architecture a of tb is
begin
  p: process
  begin
    report "tb runs despite the error in unused.vhd";
    wait;
  end process;
end architecture;
