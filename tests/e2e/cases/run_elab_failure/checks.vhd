-- A failing assertion while elaborating: the reports before it stay, the elaboration ends there, no process runs.
package checks is
  function sized(n : integer) return integer;
  function native(n : integer) return integer;
end package;
package body checks is
  function sized(n : integer) return integer is
  begin
    report "sized " & integer'image(n);
    assert n > 5 report "sized: small" severity error;
    assert n > 2 report "sized: too small" severity failure;
    return n;
  end function;
  -- A stand-in for a function the simulator is to provide, without a return.
  function native(n : integer) return integer is
  begin
    assert false report "native: not provided" severity failure;
  end function;
end package body;

use work.checks.all;
entity stops is end entity;
architecture a of stops is
  constant c : integer := sized(4);
  signal s : integer := sized(1);
begin
  p : process
  begin
    report "p ran: " & integer'image(s + c);
    wait;
  end process;
  q : s <= 7 after 1 ns;
end architecture;

use work.checks.all;
entity lost is end entity;
architecture a of lost is
  constant c : integer := sized(4);
  signal handle : integer := native(c);
begin
  assert false report "lost ran: " & integer'image(handle) severity note;
end architecture;

use work.checks.all;
entity errs is end entity;
architecture a of errs is
  constant c : integer := sized(4);
begin
  p : process
  begin
    report "errs ran: " & integer'image(c);
    wait;
  end process;
end architecture;
