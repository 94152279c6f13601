entity implicit_waits is end entity;
architecture a of implicit_waits is
  signal s : integer := 0;
begin
  stim: process
  begin
    wait for 1 ns;
    s <= 1;
    wait for 2 ns;
    s <= 1;
    wait for 4 ns;
    s <= 3;
    wait;
  end process;

  on_transaction: process
  begin
    wait on s'transaction;
    report "transaction, s=" & integer'image(s) & " active=" & boolean'image(s'active);
  end process;

  until_stable: process
  begin
    wait until s'stable(2 ns);
    report "stable for 2 ns, s=" & integer'image(s);
    wait for 0 ns;
  end process;

  delayed_event: process
  begin
    wait on s'delayed(500 ps);
    report "delayed changed to " & integer'image(s'delayed(500 ps)) & " event=" & boolean'image(s'delayed(500 ps)'event);
  end process;
end architecture;
