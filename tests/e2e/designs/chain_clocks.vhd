-- Clock generators and a bit-serial model as procedures with signal parameters, called from
-- processes: waveforms of several elements with delays made of constant parameters, a REAL
-- duty cycle, defaults, edges of a clock parameter, `wait on` it and a timeout.
library ieee;
use ieee.std_logic_1164.all;
entity chain_clocks is end entity;
architecture a of chain_clocks is
  signal clk, clk2 : std_logic;
  signal line, mark : std_logic := '1';
  procedure gen_clock(signal c : inout std_logic; constant period : in time;
                      constant duty : in real := 0.5; constant offset : in time := 0 sec;
                      constant active_level : in std_logic := '1') is
    constant high_time : time := period * duty;
    constant idle : std_logic := not active_level;
  begin
    if c = 'U' then
      c <= idle;
    end if;
    if offset > 0 sec then
      wait for offset;
    end if;
    c <= active_level, idle after high_time, active_level after period;
    wait for period;
    loop
      c <= idle after high_time, active_level after period;
      wait for period;
    end loop;
  end procedure;
  -- A start bit, n data bits, a stop bit; each bit at a rising edge with a mark pulse, the next
  -- waiting for the falling edge or 3 ns.
  procedure send_bits(signal c : in std_logic; signal o, m : out std_logic; n : natural; first : std_logic) is
  begin
    wait until rising_edge(c);
    o <= '0';
    for i in 1 to n loop
      wait until rising_edge(c);
      if i = 2 then
        o <= first;
      else
        o <= 'L';
      end if;
      m <= '1', '0' after 1 ns, '1' after 2 ns;
      wait until falling_edge(c) for 3 ns;
    end loop;
    wait on c;
    o <= '1', 'H' after 1 ns, '1' after 2 ns;
  end procedure;
begin
  gen_clock(clk, 10 ns);
  gen_clock(clk2, 6 ns, 0.25, 2 ns, '0');
  tx: process
  begin
    send_bits(clk, line, mark, 4, '1');
    send_bits(clk2, line, mark, 3, '0');
    wait for 5 ns;
    report "tx done";
    std.env.stop;
  end process;
  watch: process (line, mark)
  begin
    report "line=" & std_logic'image(line) & " mark=" & std_logic'image(mark);
  end process;
  edges: process (clk2)
  begin
    if rising_edge(clk2) then
      report "clk2 rises";
    end if;
  end process;
end architecture;
