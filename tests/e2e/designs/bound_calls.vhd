library ieee; use ieee.std_logic_1164.all;
package vars_p is
  type acc_t is record n : integer; s : integer; end record;
  shared variable tally : acc_t := (0, 0);
end package;
library ieee; use ieee.std_logic_1164.all; use work.vars_p.all;
entity bound_calls is end;
architecture a of bound_calls is
  signal clk, o : std_logic := '0';
  function f(x : integer) return integer is
  begin
    return x * 3 + 1;
  end function;
  procedure pulse(signal s : out std_logic; n : natural) is
  begin
    s <= '1';
    for i in 1 to n loop
      wait until rising_edge(clk);
    end loop;
    s <= '0';
  end procedure;
  procedure add(r : inout acc_t; v : integer) is
  begin
    r.n := r.n + 1;
    r.s := r.s + v;
  end procedure;
begin
  clk <= not clk after 5 ns when now < 400 ns;
  p: process
    variable t : integer := 0;
  begin
    for k in 1 to 10 loop
      t := t + f(k);
      add(tally, f(k));
      pulse(o, 2);
    end loop;
    report "t=" & integer'image(t) & " n=" & integer'image(tally.n) & " s=" & integer'image(tally.s);
    wait;
  end process;
end;
