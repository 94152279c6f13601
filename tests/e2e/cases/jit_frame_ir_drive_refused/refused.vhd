-- A signal assignment refused after its value was translated puts back the scratch bytes and
-- the signal entries it took: the next assignment reads its signal through entry 0 and places
-- its bytes from offset 0.
library ieee;
use ieee.std_logic_1164.all;
entity refused is end;
architecture a of refused is
  signal v, w, u : std_logic_vector(3 downto 0) := "0000";
  signal clk : std_logic := '0';
begin
  p: process (clk)
    variable k : integer := 1;
    -- Of the process: compiled code has the interpreter evaluate no call that could change k.
    impure function gap return time is
    begin
      return w'last_event;
    end function;
  begin
    v <= w xor "0101" after gap;
    u <= u xor "0011";
    for i in 1 to 4 loop
      k := (k + i) mod 1000;
      k := k * 2;
    end loop;
    k := k - 3;
    k := k + 1;
  end process;
  clk <= '1' after 1 ns, '0' after 2 ns;
end;
