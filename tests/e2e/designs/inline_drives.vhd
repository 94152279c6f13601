-- Zero-delay drives of one-byte scalars from clocked processes, in the states a drive can find
-- its driver in: a new value, the value the signal has (a transaction without an event, seen
-- through 'transaction, 'active and 'last_active), a new value after the same one in one
-- activation and the reverse, several drives in one activation, a resolved signal with two
-- drivers, a drive after a delay, signals of an enumeration, BOOLEAN and CHARACTER, and whole
-- std_logic_vector values (rotated, copied, driven unchanged, one wider than 64 elements).
library ieee;
use ieee.std_logic_1164.all;

entity inline_drives is
end entity;

architecture a of inline_drives is
  type phase_t is (idle, load, run, done);
  signal clk : std_logic := '0';
  signal q0, q1, q2, q3 : std_logic := '0';
  signal steady : std_logic := '1';
  signal flip, flop : std_logic := '0';
  signal many : std_logic := 'U';
  signal bus_line : std_logic := 'Z';
  signal late : std_logic := '0';
  signal phase : phase_t := idle;
  signal ok : boolean := false;
  signal letter : character := 'a';
  signal steady_trans, steady_events : natural := 0;
  signal count : natural := 0;
  signal rot : std_logic_vector(11 downto 0) := x"001";
  signal copy : std_logic_vector(11 downto 0) := (others => 'U');
  signal fixed : std_logic_vector(7 downto 0) := x"A5";
  signal wide : std_logic_vector(69 downto 0) := (others => '0');
begin
  clk <= not clk after 5 ns when count < 24 else '0';

  -- A Johnson counter: at each edge one stage changes, the others drive the value they have.
  shift: process (clk)
  begin
    if rising_edge(clk) then
      q0 <= not q3;
      q1 <= q0;
      q2 <= q1;
      q3 <= q2;
    end if;
  end process;

  drives: process (clk)
    variable k : natural := 0;
  begin
    if rising_edge(clk) then
      k := k + 1;
      count <= k;
      steady <= '1';
      -- The same value, then another in one activation; and the reverse.
      flip <= flip;
      flip <= not flip;
      flop <= not flop;
      flop <= flop;
      many <= '0';
      many <= '1';
      many <= 'X';
      if k mod 3 = 0 then
        many <= 'L';
      end if;
      late <= not late after 2 ns;
      case phase is
        when idle => phase <= load;
        when load => phase <= run;
        when run => if k mod 4 = 0 then phase <= done; end if;
        when done => phase <= idle;
      end case;
      ok <= k mod 2 = 0;
      letter <= character'val(character'pos('a') + k mod 5);
    end if;
  end process;

  vectors: process (clk)
  begin
    if rising_edge(clk) then
      rot <= rot(10 downto 0) & rot(11);
      copy <= rot;
      fixed <= x"A5";
      wide <= not wide;
    end if;
  end process;

  -- Two drivers of one resolved signal.
  left_side: process (clk)
  begin
    if rising_edge(clk) then
      if count mod 4 < 2 then bus_line <= '1'; else bus_line <= 'Z'; end if;
    end if;
  end process;
  right_side: process (clk)
  begin
    if rising_edge(clk) then
      if count mod 3 = 0 then bus_line <= '0'; else bus_line <= 'Z'; end if;
    end if;
  end process;

  watch: process (steady'transaction, steady)
  begin
    if steady'active then
      steady_trans <= steady_trans + 1;
    end if;
    if steady'event then
      steady_events <= steady_events + 1;
    end if;
  end process;

  report_edges: process (clk)
  begin
    if falling_edge(clk) then
      report std_logic'image(q0) & std_logic'image(q1) & std_logic'image(q2) & std_logic'image(q3) &
             " flip " & std_logic'image(flip) & " flop " & std_logic'image(flop) &
             " many " & std_logic'image(many) & " bus " & std_logic'image(bus_line) &
             " late " & std_logic'image(late) & " " & phase_t'image(phase) & " " & boolean'image(ok) &
             " " & character'image(letter) & " steady " & integer'image(steady_trans) & "/" &
             integer'image(steady_events) & " active " & time'image(steady'last_active) &
             " q1 event " & time'image(q1'last_event) & " " & to_hstring(rot) & " " & to_hstring(copy) &
             " " & to_hstring(fixed) & " " & std_logic'image(wide(69)) & std_logic'image(wide(0)) &
             " fixed " & time'image(fixed'last_active) & " " & time'image(fixed'last_event);
    end if;
  end process;
end architecture;
