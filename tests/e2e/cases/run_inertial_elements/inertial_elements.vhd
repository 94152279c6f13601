library ieee;
use ieee.std_logic_1164.all;

-- Inertial delay rejects the pulses of each scalar subelement on its own.
entity inertial_elements is
end entity;

architecture a of inertial_elements is
  signal v : std_logic_vector(3 downto 0) := "0000";
  signal q, d : std_logic_vector(3 downto 0) := "0000";
  signal r : std_logic_vector(3 downto 0) := "0000";
  signal b : bit_vector(3 downto 0) := "0000";
  type rec is record
    x : std_logic;
    n : integer;
    y : bit;
  end record;
  signal bq, bd : bit_vector(3 downto 0) := "0000";
  signal rq, rd : rec := ('0', 0, '0');
  signal iq, id : integer_vector(0 to 1) := (0, 0);
begin
  -- Bit vectors, records and integer arrays: a scalar of the word form each.
  bq <= bd after 2 ns;
  rq <= rd after 2 ns;
  iq <= id after 2 ns;
  process
  begin
    wait for 1 ns;
    bd <= "0001"; rd <= ('1', 0, '0'); id <= (1, 0);
    wait for 1 ns;
    bd <= "0011"; rd <= ('1', 5, '1'); id <= (1, 7);
    wait;
  end process;

  -- Two assignments in one activation: the elements the second one agrees with stay.
  process
  begin
    v <= "1010";
    v <= "0110" after 3 ns;
    wait;
  end process;

  -- A delayed copy of an input whose elements change at different times.
  q <= d after 2 ns;
  process
  begin
    wait for 1 ns;
    d <= "0001";
    wait for 1 ns;
    d <= "0011";
    wait for 1 ns;
    d <= "0111";
    wait for 5 ns;
    d <= "1111";
    wait for 1 ns;
    d <= "0111";
    wait;
  end process;

  -- A reject limit below the delay, on a held value of one element.
  process
  begin
    r <= "0001" after 4 ns;
    wait for 2 ns;
    r <= reject 1 ns inertial "0011" after 4 ns;
    wait for 1 ns;
    r <= reject 2 ns inertial "1011" after 2 ns;
    wait;
  end process;

  b <= "0101" after 2 ns, "0110" after 4 ns;

  process
  begin
    for i in 0 to 6 loop
      report "t=" & time'image(now) & " v=" & to_string(v) & " q=" & to_string(q) & " r=" & to_string(r) &
             " b=" & to_string(b) & " bq=" & to_string(bq) & " rq=" & std_logic'image(rq.x) &
             integer'image(rq.n) & bit'image(rq.y) & " iq=" & integer'image(iq(0)) & integer'image(iq(1));
      wait for 1 ns;
    end loop;
    wait;
  end process;
end architecture;
