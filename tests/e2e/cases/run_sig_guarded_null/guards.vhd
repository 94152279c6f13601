library ieee;
use ieee.std_logic_1164.all;
entity guards is end entity;
architecture a of guards is
  function wired_or(drivers : bit_vector) return bit is
  begin
    for k in drivers'range loop
      if drivers(k) = '1' then return '1'; end if;
    end loop;
    return '0';
  end function;
  subtype wbit is wired_or bit;
  signal b : std_logic bus := '1';
  signal r : std_logic register := '1';
  signal w : wbit bus := '1';
  signal en : bit := '1';
  signal d : std_logic := '0';
  signal g : std_logic bus;
begin
  drive: process
  begin
    b <= '0'; r <= '0'; w <= '0';
    wait for 1 ns;
    b <= null; r <= null; w <= null;
    wait for 1 ns;
    b <= 'H' after 1 ns; r <= 'H' after 1 ns; w <= '1' after 1 ns;
    wait for 2 ns;
    b <= null after 1 ns; r <= null after 1 ns; w <= null after 1 ns;
    wait;
  end process;
  blk: block (en = '1')
  begin
    g <= guarded d;
  end block;
  en <= '0' after 6 ns, '1' after 8 ns;
  d <= '1' after 7 ns;
  watch: process
  begin
    wait on b, r, w, g;
    report "b=" & std_logic'image(b) & " r=" & std_logic'image(r) & " w=" & bit'image(w) & " g=" & std_logic'image(g);
  end process;
end architecture;
