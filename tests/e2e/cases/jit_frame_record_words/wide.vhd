-- A record signal with an enumeration field holds every scalar as a word: its std_ulogic vector
-- fields are driven and read element by element, whole, sliced and indexed.
library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;
entity wide is end;
architecture a of wide is
  type state_t is (idle, busy, done);
  type ctrl_t is record
    state : state_t;
    cnt   : std_ulogic_vector(5 downto 0);
    mask  : std_logic_vector(0 to 3);
    flag  : std_ulogic;
  end record;
  signal clk : std_ulogic := '0';
  signal ctrl, nxt : ctrl_t := (idle, "000000", "0000", '0');
begin
  clk <= not clk after 5 ns when now < 150 ns;
  comb: process (ctrl)
  begin
    nxt <= ctrl;
    nxt.cnt <= std_ulogic_vector(unsigned(ctrl.cnt) + 5);
    nxt.mask(1 to 3) <= ctrl.cnt(2 downto 0);
    nxt.mask(0) <= ctrl.flag;
    nxt.flag <= ctrl.cnt(4);
    case ctrl.state is
      when idle => nxt.state <= busy;
      when busy => if ctrl.cnt(3) = '1' then nxt.state <= done; end if;
      when done => nxt.state <= idle; nxt.cnt <= "LH0H01";
    end case;
  end process;
  reg: process (clk)
  begin
    if rising_edge(clk) then
      ctrl <= nxt;
      report state_t'image(ctrl.state) & " " & to_string(ctrl.cnt) & " " & to_string(ctrl.mask) & " " &
             std_ulogic'image(ctrl.flag);
    end if;
  end process;
end;
