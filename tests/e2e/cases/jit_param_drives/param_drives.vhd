-- A bus-functional procedure drives a std_logic and a std_logic_vector through its signal
-- parameters while it waits: whole parameters, elements and slices at static indexes, record
-- fields, computed and transport delays; then a value out of the parameter's subtype.
library ieee;
use ieee.std_logic_1164.all;
entity param_drives is end;
architecture a of param_drives is
  type bus_t is record
    valid : std_logic;
    data : integer range 0 to 99;
  end record;
  signal clk : std_logic := '0';
  signal done : boolean := false;
  signal valid, strobe : std_logic := '0';
  signal data : std_logic_vector(7 downto 0) := (others => '0');
  signal lanes : std_logic_vector(0 to 11) := (others => 'U');
  signal b : bus_t := ('0', 0);
  signal level : integer range 0 to 15 := 0;

  procedure write_word(signal clk : in std_logic; signal vld : out std_logic;
                       signal dat : out std_logic_vector(7 downto 0); n : natural; gap : time) is
    variable k : natural := 0;
  begin
    for i in 1 to n loop
      vld <= '1';
      dat <= "10100101";
      wait until rising_edge(clk);
      k := k + i;
      vld <= '0' after gap;
      dat <= (others => 'Z');
      dat(7) <= '1' after 1 ns;
      dat(3 downto 0) <= "0110" after 2 ns;
      wait until rising_edge(clk);
      if k mod 2 = 1 then
        dat <= transport (others => 'L') after gap * 2;
      end if;
    end loop;
    vld <= 'X';
  end procedure;

  -- An unconstrained formal: the parts are of the actual.
  procedure fill(signal clk : in std_logic; signal v : inout std_logic_vector; signal s : out std_logic;
                 n : natural) is
  begin
    for i in 1 to n loop
      v(4 to 7) <= "1100";
      s <= '1';
      wait until rising_edge(clk);
      v(9) <= 'H' after 3 ns;
      v(0 to 3) <= (others => '0');
      s <= '0';
      wait until rising_edge(clk);
      v(4 to 7) <= "0011" after 1 ns;
    end loop;
  end procedure;

  procedure put(signal clk : in std_logic; signal r : inout bus_t; signal lv : out integer; n : natural) is
  begin
    for i in 1 to n loop
      r.valid <= '1';
      r.data <= i * 7 after 2 ns;
      lv <= i + 10;
      wait until rising_edge(clk);
      r.valid <= '0';
      wait for 3 ns;
    end loop;
  end procedure;
begin
  clk <= not clk after 5 ns when not done;
  done <= true after 300 ns;

  p1 : process
  begin
    write_word(clk, valid, data, 4, 3 ns);
    wait;
  end process;

  p2 : process
  begin
    wait for 20 ns;
    fill(clk, lanes, strobe, 2);
    fill(clk, lanes(0 to 9), strobe, 1);
    wait;
  end process;

  p3 : process
  begin
    put(clk, b, level, 3);
    wait for 20 ns;
    -- 105 is out of the range of the field's subtype.
    put(clk, b, level, 15);
    wait;
  end process;

  watch : process (valid, strobe, data, lanes, b, level)
  begin
    report std_logic'image(valid) & std_logic'image(strobe) & " " & to_string(data) & " " & to_string(lanes) &
      " " & std_logic'image(b.valid) & integer'image(b.data) & " " & integer'image(level);
  end process;
end;
