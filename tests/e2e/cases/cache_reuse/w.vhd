-- One warning: `context` is an ordinary name before VHDL-2008.
entity w is
end entity;
architecture a of w is
  signal context : bit := '1';
begin
  process
  begin
    report "running";
    wait;
  end process;
end architecture;
