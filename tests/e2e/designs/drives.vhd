-- Signal assignments in procedures that wait: compiled code drives them and goes on to the next
-- wait. Two processes stand in one procedure at once, each with its own signals.
library ieee;
use ieee.std_logic_1164.all;
entity drives is end;
architecture a of drives is
  type bus_t is record
    valid : std_logic;
    data : integer range 0 to 255;
  end record;
  signal clk : std_logic := '0';
  signal done : boolean := false;
  signal tx_a, tx_b : std_logic := '1';
  signal b1, b2 : bus_t := ('0', 0);
  signal lanes : std_logic_vector(0 to 3) := "0000";
  signal level, gauge : integer range 0 to 15 := 0;

  -- A serial line: a start bit, eight data bits, a stop bit, one clock edge each.
  procedure send(signal clk : in std_logic; signal tx : out std_logic; value : natural) is
    variable v : natural := value;
  begin
    tx <= '0';
    wait until rising_edge(clk);
    for i in 0 to 7 loop
      if v mod 2 = 1 then
        tx <= '1';
      else
        tx <= '0';
      end if;
      v := v / 2;
      wait until rising_edge(clk);
    end loop;
    tx <= '1';
    wait until rising_edge(clk);
  end procedure;

  -- Fields of a record signal, with inertial and transport delays.
  procedure put(signal clk : in std_logic; signal b : inout bus_t; n : natural; base : natural) is
  begin
    for i in 1 to n loop
      b.valid <= '1';
      b.data <= base + i * 3 after 2 ns;
      wait until rising_edge(clk);
      b.valid <= '0';
      b.data <= transport base + i * 3 + 1 after 1 ns;
      wait for 3 ns;
    end loop;
  end procedure;

  -- No wait, a signal parameter: compiled when `VEXA_JIT_FRAMED` is 1.
  procedure strobe(signal s : out std_logic; n : natural) is
    variable c : natural := 0;
  begin
    for i in 1 to n loop
      c := c + i;
    end loop;
    if c mod 2 = 0 then
      s <= '1';
    else
      s <= '0' after 1 ns;
    end if;
  end procedure;
begin
  clk <= not clk after 5 ns when not done;

  pa : process
  begin
    send(clk, tx_a, 16#A5#);
    send(clk, tx_a, 3);
    wait;
  end process;

  pb : process
  begin
    wait for 10 ns;
    send(clk, tx_b, 16#3C#);
    wait;
  end process;

  pc : process
  begin
    put(clk, b1, 3, 10);
    for i in 1 to 4 loop
      strobe(lanes(0), i);
      wait for 1 ns;
    end loop;
    wait;
  end process;

  pd : process
  begin
    wait for 5 ns;
    put(clk, b2, 2, 100);
    wait;
  end process;

  -- A procedure of the process drives the process's own signals: an element at a constant
  -- index, and a value whose earlier transactions the inertial delay rejects.
  pe : process
    procedure blink(n : natural) is
    begin
      for i in 1 to n loop
        lanes(2) <= '1';
        level <= i after 4 ns;
        wait for 2 ns;
        lanes(2) <= '0';
        -- An index that compiled code keeps: the interpreter makes this one.
        lanes(1 + i mod 2) <= '1';
        wait for 1 ns;
      end loop;
      level <= 15 - n after 3 ns;
      wait for 5 ns;
    end procedure;
  begin
    blink(4);
    blink(6);
    wait;
  end process;

  -- Out of its subtype: the interpreter reports the assignment.
  pf : process
    procedure set_level(v : integer) is
      variable w : integer;
    begin
      wait for 1 ns;
      w := v * 2 - v;
      gauge <= w;
      wait for 1 ns;
    end procedure;
  begin
    wait for 250 ns;
    done <= true;
    set_level(7);
    set_level(v => 16);
    wait;
  end process;

  watch : process (tx_a, tx_b, b1, b2, lanes, level, gauge)
  begin
    report std_logic'image(tx_a) & std_logic'image(tx_b) & " " & std_logic'image(b1.valid) &
      integer'image(b1.data) & " " & std_logic'image(b2.valid) & integer'image(b2.data) & " " &
      std_logic'image(lanes(0)) & std_logic'image(lanes(2)) & integer'image(level) & " " & integer'image(gauge);
  end process;
end;
