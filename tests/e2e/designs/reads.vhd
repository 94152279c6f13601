-- Signal reads in procedures that wait: compiled code reads them through the frame's actuals.
-- Two processes stand in one procedure at once, each with its own signals; signal attributes and
-- record fields are read the same way.
library ieee;
use ieee.std_logic_1164.all;
entity reads is end;
architecture a of reads is
  type bus_t is record
    valid : std_logic;
    data : integer range 0 to 255;
  end record;
  signal clk, clk2 : std_logic := '0';
  signal done : boolean := false;
  signal line_a, line_b : std_logic := '1';
  signal b1, b2 : bus_t := ('0', 0);
  signal lanes : std_logic_vector(0 to 3) := "0000";
  signal level : integer range 0 to 15 := 0;
  type cfg_t is record
    enabled : boolean;
    limit : natural;
    lanes : std_logic_vector(0 to 1);
  end record;
  constant idle : cfg_t := (false, 0, "00");
  constant slow : cfg_t := (true, 3, "01");
  constant fast : cfg_t := (true, 5, "11");

  -- Eight data bits, one a rising edge, least significant first.
  procedure receive(signal clk : in std_logic; signal rx : in std_logic; variable v : out natural) is
    variable acc : natural := 0;
    variable w : natural := 1;
  begin
    for i in 0 to 7 loop
      wait until rising_edge(clk);
      if rx = '1' then
        acc := acc + w;
      end if;
      w := w * 2;
    end loop;
    v := acc;
  end procedure;

  -- Fields of a record signal: the sum of the data of valid cycles.
  procedure collect(signal clk : in std_logic; signal b : in bus_t; n : natural; variable sum : inout natural) is
  begin
    for i in 1 to n loop
      wait until rising_edge(clk);
      if b.valid = '1' then
        sum := sum + b.data;
      end if;
    end loop;
  end procedure;

  -- Fields of a constant record parameter, and of a variable one the interpreter assigns.
  procedure pace(signal clk : in std_logic; constant config : in cfg_t; variable st : inout cfg_t;
                 n : natural) is
    variable c : natural := 0;
  begin
    for i in 1 to n loop
      wait until rising_edge(clk);
      if config.enabled and c < config.limit and config.lanes(1) = '1' then
        c := c + 1;
      end if;
      st.limit := st.limit + c;
      if st.limit > 20 then
        c := 0;
      end if;
    end loop;
    st.enabled := c > 0;
  end procedure;

  -- Attributes of a signal parameter: the time since its last event, its last value.
  procedure after_edge(signal c : in std_logic; wait_time : time; variable late : inout natural) is
    variable rest : time;
  begin
    if c'last_event <= wait_time and c'last_value = '0' and c = '1' and not c'event then
      rest := wait_time - c'last_event;
    else
      wait until rising_edge(c);
      late := late + 1;
      rest := wait_time;
    end if;
    wait for rest;
  end procedure;
begin
  clk <= not clk after 5 ns when not done;
  clk2 <= not clk2 after 7 ns when not done;

  e1 : process
    variable late : natural := 0;
  begin
    for i in 1 to 6 loop
      after_edge(clk, 2 ns, late);
      wait for i * 3 ns;
    end loop;
    report "e1 " & integer'image(late);
    wait;
  end process;

  e2 : process
    variable late : natural := 0;
  begin
    wait for 3 ns;
    for i in 1 to 5 loop
      after_edge(clk2, 4 ns, late);
      wait for i * 3 ns;
    end loop;
    report "e2 " & integer'image(late);
    wait;
  end process;

  drive_a : process
    constant bits : std_logic_vector(0 to 15) := "1010010111000011";
  begin
    for i in 0 to 15 loop
      wait until falling_edge(clk);
      line_a <= bits(i);
    end loop;
    wait;
  end process;

  drive_b : process
    constant bits : std_logic_vector(0 to 15) := "0011110001101001";
  begin
    for i in 0 to 15 loop
      wait until falling_edge(clk);
      line_b <= bits(i);
    end loop;
    wait;
  end process;

  drive_bus : process
  begin
    for i in 1 to 12 loop
      wait until falling_edge(clk);
      b1 <= ('0', i * 7);
      if i mod 3 /= 0 then
        b1.valid <= '1';
      end if;
      b2 <= ('0', 200 - i);
      if i mod 2 = 0 then
        b2.valid <= '1';
      end if;
      if i > 1 then
        lanes <= lanes(1 to 3) & lanes(0);
      else
        lanes <= "1001";
      end if;
      level <= i;
    end loop;
    wait;
  end process;

  ra : process
    variable v : natural := 0;
  begin
    receive(clk, line_a, v);
    report "a " & integer'image(v);
    receive(clk, line_a, v);
    report "a " & integer'image(v);
    wait;
  end process;

  rb : process
    variable v : natural := 0;
  begin
    wait for 20 ns;
    receive(clk, line_b, v);
    report "b " & integer'image(v);
    wait;
  end process;

  c1 : process
    variable s : natural := 0;
  begin
    collect(clk, b1, 10, s);
    report "c1 " & integer'image(s);
    wait;
  end process;

  c2 : process
    variable s : natural := 5;
  begin
    wait for 15 ns;
    collect(clk, b2, 8, s);
    report "c2 " & integer'image(s);
    wait;
  end process;

  q1 : process
    variable st : cfg_t := idle;
  begin
    pace(clk, slow, st, 6);
    report "q1 " & boolean'image(st.enabled) & integer'image(st.limit);
    wait;
  end process;

  q2 : process
    variable st : cfg_t := idle;
  begin
    wait for 12 ns;
    st.limit := 2;
    pace(clk, fast, st, 8);
    report "q2 " & boolean'image(st.enabled) & integer'image(st.limit);
    wait;
  end process;

  -- A procedure of the process reads the process's signals: an element at a constant index, an
  -- integer; the last sum leaves its subtype and the interpreter reports it.
  pe : process
    procedure watch(n : natural; variable total : out integer) is
      variable t : integer range 0 to 30 := 0;
    begin
      for i in 1 to n loop
        wait until rising_edge(clk);
        if lanes(2) = '1' then
          t := t + level;
        end if;
      end loop;
      total := t;
    end procedure;
    variable t : integer := 0;
  begin
    watch(6, t);
    report "pe " & integer'image(t);
    watch(12, t);
    report "pe " & integer'image(t);
    wait;
  end process;

  stop : process
  begin
    wait for 400 ns;
    done <= true;
    wait;
  end process;
end;
