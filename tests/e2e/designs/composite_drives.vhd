-- Array, aggregate and record drives in procedures that wait: the interpreter evaluates them on
-- the frame compiled code fills. Two processes stand in one procedure at once.
library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;
entity composite_drives is end;
architecture a of composite_drives is
  type bus_t is record
    valid : std_logic;
    data : integer range 0 to 255;
  end record;
  signal clk : std_logic := '0';
  signal done : boolean := false;
  signal addr1, addr2, data1, data2 : std_logic_vector(7 downto 0) := (others => '0');
  signal we1, we2 : std_logic := '0';
  signal b1, b2 : bus_t := ('0', 0);

  procedure write_word(signal clk : in std_logic; signal addr : out std_logic_vector(7 downto 0);
                       signal data : out std_logic_vector; signal we : out std_logic;
                       a : natural; v : std_logic_vector; n : positive) is
    variable va : std_logic_vector(7 downto 0) := std_logic_vector(to_unsigned(a, 8));
    variable k : natural := 0;
  begin
    for i in 1 to n loop
      addr <= va;
      data <= v;
      we <= '1', '0' after 3 ns;
      wait until rising_edge(clk);
      k := k + i;
      va(0) := not va(0);
      data <= (others => '0');
      addr <= (7 => '1', 0 => va(0), others => 'Z') after 2 ns;
      wait until rising_edge(clk);
    end loop;
    addr <= transport va after 1 ns;
    wait until rising_edge(clk);
  end procedure;

  procedure post(signal clk : in std_logic; signal b : out bus_t; n : natural) is
    variable c : natural := 0;
  begin
    for i in 1 to n loop
      c := c + 2 * i;
      b <= ('1', c);
      wait until rising_edge(clk);
      b <= (valid => '0', data => c + 1);
      wait for 2 ns;
    end loop;
  end procedure;
begin
  clk <= not clk after 5 ns when not done;

  p1 : process
  begin
    write_word(clk, addr1, data1, we1, 16#35#, x"A7", 3);
    write_word(clk, addr1, data1, we1, 16#0F#, x"5C", 2);
    wait;
  end process;

  p2 : process
  begin
    wait for 10 ns;
    write_word(clk, addr2, data2, we2, 16#C2#, x"3E", 4);
    wait;
  end process;

  p3 : process
  begin
    post(clk, b1, 3);
    wait;
  end process;

  p4 : process
  begin
    wait for 5 ns;
    post(clk, b2, 2);
    wait;
  end process;

  -- A value of another length: the interpreter reports the assignment.
  p5 : process
  begin
    wait for 150 ns;
    done <= true;
    write_word(clk, addr2, data2, we2, 1, "0110", 1);
    wait;
  end process;

  watch : process (addr1, addr2, data1, data2, we1, we2, b1, b2)
  begin
    report to_hstring(addr1) & " " & to_hstring(data1) & " " & std_logic'image(we1) & " " &
      to_string(addr2) & " " & to_hstring(data2) & " " & std_logic'image(we2) & " " &
      std_logic'image(b1.valid) & integer'image(b1.data) & " " & std_logic'image(b2.valid) & integer'image(b2.data);
  end process;
end;
