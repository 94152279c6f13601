-- A bus model whose procedures build their call text at run time from their arguments, wait,
-- then compare, log and report with it: two processes inside the model at once, a log made by
-- the interpreter after a wait with the text read again afterwards, an interpreted process
-- calling a model whose text is its only array, and errors that end the run with exit code 1.
library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;
package text_bfm_pkg is
  function lvl(b : std_logic) return string;
  function size(n : natural) return string;
  procedure log(constant text : in string);
  procedure pulse(signal clk : in std_logic; constant n : in natural; signal s : out std_logic);
  procedure bus_write(constant addr : in natural; constant data : in std_logic_vector; constant msg : in string;
                      signal clk : in std_logic; signal cs : out std_logic; signal ready : in std_logic);
  procedure bus_check(constant addr : in natural; constant expected : in std_logic_vector;
                      signal clk : in std_logic; signal rdata : in std_logic_vector; variable errors : inout natural);
end package;
package body text_bfm_pkg is
  function lvl(b : std_logic) return string is
  begin
    case b is
      when '1' => return "one";
      when '0' => return "zero";
      when others => return "meta";
    end case;
  end function;
  function size(n : natural) return string is
  begin
    if n < 10 then
      return "small";
    elsif n < 1000 then
      return "mid";
    end if;
    return "large";
  end function;
  procedure log(constant text : in string) is
  begin
    report "log: " & text & " (" & integer'image(text'length) & ")";
  end procedure;
  procedure bus_write(constant addr : in natural; constant data : in std_logic_vector; constant msg : in string;
                      signal clk : in std_logic; signal cs : out std_logic; signal ready : in std_logic) is
    constant proc_call : string := "bus_write(A:" & size(addr) & ", " & lvl(data(data'left)) & "-" & lvl(data(data'right)) & ")";
    variable waited : natural := 0;
  begin
    cs <= '1';
    wait until rising_edge(clk);
    while ready = '0' loop
      wait until rising_edge(clk);
      waited := waited + 1;
    end loop;
    cs <= '0';
    log(proc_call & " after " & integer'image(waited) & " waits. " & msg);
    if waited > 2 then
      report proc_call & ": slow by " & integer'image(waited - 2) severity warning;
    end if;
  end procedure;
  procedure bus_check(constant addr : in natural; constant expected : in std_logic_vector;
                      signal clk : in std_logic; signal rdata : in std_logic_vector; variable errors : inout natural) is
    constant proc_call : string := "bus_check(A:" & size(addr) & ")";
    variable seen : std_logic_vector(11 downto 0);
  begin
    wait until rising_edge(clk);
    wait until rising_edge(clk);
    if proc_call = "bus_check(A:small)" then
      wait until rising_edge(clk);
    end if;
    seen := rdata;
    if seen /= expected then
      errors := errors + 1;
      report proc_call & " read " & lvl(seen(0)) & ", expected " & lvl(expected(expected'right)) severity error;
    else
      log(proc_call & " ok");
    end if;
  end procedure;
  procedure pulse(signal clk : in std_logic; constant n : in natural; signal s : out std_logic) is
    constant proc_call : string := "pulse(" & size(n) & ")";
  begin
    s <= '1';
    for i in 1 to n loop
      wait until rising_edge(clk);
    end loop;
    s <= '0';
    report proc_call & " done after " & integer'image(n);
    wait until rising_edge(clk);
    log(proc_call);
  end procedure;
end package body;

library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;
use work.text_bfm_pkg.all;
entity chain_text_locals is
end entity;
architecture a of chain_text_locals is
  signal clk : std_logic := '0';
  signal cs1, cs2, ready1, ready2 : std_logic := '0';
  signal rdata : std_logic_vector(11 downto 0) := x"000";
  signal done1, done2, done3 : boolean := false;
  signal pulsed : std_logic := '0';
begin
  clk <= not clk after 5 ns when not (done1 and done2 and done3);
  ready1 <= '1' after 12 ns, '0' after 40 ns, '1' after 95 ns;
  ready2 <= '1' after 60 ns;
  rdata <= x"0A5" after 30 ns, x"123" after 150 ns;
  p1 : process
    variable errors : natural := 0;
    variable d : std_logic_vector(11 downto 0);
  begin
    for i in 0 to 3 loop
      d := std_logic_vector(to_unsigned(i * 291, 12));
      bus_write(16 * i + 3, d, "p1", clk, cs1, ready1);
    end loop;
    bus_check(165, x"0A5", clk, rdata, errors);
    bus_check(7, x"0A4", clk, rdata, errors);
    report "p1 errors " & integer'image(errors);
    done1 <= true;
    wait;
  end process;
  p2 : process
    variable errors : natural := 0;
    variable d : std_logic_vector(4 downto 0);
  begin
    wait for 3 ns;
    for i in 1 to 3 loop
      d := std_logic_vector(to_unsigned(16 + i, 5));
      bus_write(i, d, "p2", clk, cs2, ready2);
      bus_check(i * 1000, x"124", clk, rdata, errors);
    end loop;
    report "p2 errors " & integer'image(errors);
    done2 <= true;
    wait;
  end process;
  p3 : process
  begin
    for k in 1 to 4 loop
      pulse(clk, k * 4, pulsed);
    end loop;
    done3 <= true;
    wait;
  end process;
end architecture;
