-- Errors of signal-parameter drives made by compiled procedure code, one per run (generic
-- `which`): a computed negative delay, an index outside an unconstrained formal's actual, a slice
-- against its direction, a slice outside the actual. Each is reported at the assignment as the
-- interpreter reports it, after the drives before it took effect.
library ieee;
use ieee.std_logic_1164.all;
entity param_drive_errors is
  generic (which : natural := 0);
end;
architecture a of param_drive_errors is
  signal s : std_logic := '0';
  signal w : std_logic_vector(3 downto 0) := "0000";
  procedure put(signal s : out std_logic; signal u : inout std_logic_vector; d : time; n : natural) is
  begin
    for i in 1 to n loop
      s <= '1';
      u(0) <= '1' after 1 ns;
      wait for 3 ns;
      if i = 3 then
        case which is
          when 0 => s <= '0' after d - 10 ns;
          when 1 => u(3) <= 'H';
          when 2 => u(1 to 2) <= "01";
          when others => u(3 downto 1) <= (others => 'Z');
        end case;
      end if;
      s <= '0' after d;
      u(2 downto 1) <= "10";
      wait for 2 ns;
    end loop;
  end procedure;
begin
  p : process
  begin
    put(s, w, 2 ns, 1);
    put(s, w(2 downto 0), 3 ns, 4);
    wait;
  end process;
  watch : process (s, w)
  begin
    report std_logic'image(s) & " " & to_string(w);
  end process;
end;
