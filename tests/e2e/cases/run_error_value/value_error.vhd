entity value_error is end entity;
architecture a of value_error is
  type mode is (off, slow, fast);
begin
  p: process
    variable m : mode;
  begin
    m := mode'value("slow");
    report "mode " & mode'image(m);
    wait for 1 ns;
    m := mode'value("medium");
    report "never";
    wait;
  end process;
end architecture;
