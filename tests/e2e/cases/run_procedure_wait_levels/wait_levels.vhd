-- Procedures that wait for a level given as a constant parameter, with `=` and with `?=`,
-- while the signal goes through every std_ulogic value.
library ieee; use ieee.std_logic_1164.all;
entity wait_levels is end;
architecture a of wait_levels is
  signal c : std_logic := 'U';
  constant seq : std_ulogic_vector := "01HL0X1Z-W1UH0";

  procedure wait_match(signal s : in std_logic; constant act : std_ulogic; constant tag : string) is
  begin
    wait until s ?= act;
    report tag & " ?= " & std_ulogic'image(act) & " woke at " & time'image(now) & " on " & std_ulogic'image(s);
  end;

  procedure wait_level(signal s : in std_logic; constant act : std_ulogic; constant tag : string) is
  begin
    wait until s = act;
    report tag & " = " & std_ulogic'image(act) & " woke at " & time'image(now) & " on " & std_ulogic'image(s);
  end;

  procedure wait_reversed(signal s : in std_logic; constant act : std_ulogic) is
  begin
    wait until act ?= s;
    report "reversed ?= " & std_ulogic'image(act) & " woke at " & time'image(now);
  end;

  procedure wait_variable(signal s : in std_logic; variable v : inout std_ulogic) is
  begin
    wait until s = v;
    report "variable = " & std_ulogic'image(v) & " woke at " & time'image(now);
  end;
begin
  drive : process begin
    for i in seq'range loop
      wait for 10 ns;
      c <= seq(i);
    end loop;
    wait;
  end process;

  matches : process
    constant acts : std_ulogic_vector := "10HL-XUZW";
  begin
    for i in acts'range loop
      wait_match(c, acts(i), "m" & integer'image(i));
      exit when now > 130 ns;
    end loop;
    wait;
  end process;

  levels : process
    constant acts : std_ulogic_vector := "1H0X-";
  begin
    for i in acts'range loop
      wait_level(c, acts(i), "l" & integer'image(i));
    end loop;
    wait;
  end process;

  others_p : process
    variable v : std_ulogic := '0';
  begin
    wait_reversed(c, '1');
    wait_reversed(c, 'L');
    wait_variable(c, v);
    v := '-';
    wait_variable(c, v);
    wait;
  end process;
end;
