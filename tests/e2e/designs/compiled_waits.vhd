-- Waits in procedures: compiled code suspends the process at each wait and goes on after it.
-- Every kind of wait, signals named through signal parameters, and two processes standing in
-- one procedure at once with string and record locals of their own.
library ieee;
use ieee.std_logic_1164.all;
entity compiled_waits is end;
architecture a of compiled_waits is
  type pair_t is record
    count : integer;
    last : character;
  end record;
  signal clk : std_logic := '0';
  signal done : boolean := false;
  signal p1, p2 : std_logic := '0';
  signal req_a, req_b, ack_a, ack_b : std_logic := '0';
  signal level : integer range 0 to 31 := 0;
  signal v : std_logic_vector(0 to 3) := "0000";
  constant period : time := 10 ns;

  -- A pulse n clock edges long.
  procedure pulse(signal s : out std_logic; n : natural) is
  begin
    s <= '1';
    for i in 1 to n loop
      wait until rising_edge(clk);
    end loop;
    s <= '0';
  end procedure;

  -- Waits on a signal, for a computed time, on a condition with and without a deadline.
  procedure kinds(signal lv : inout integer; signal e : in std_logic_vector; k : natural) is
    variable t : time := period / 2;
    variable hits : natural := 0;
  begin
    for i in 1 to k loop
      wait on e(1);
      t := t + i * 1 ns;
      report "on e(1) " & std_logic'image(e(1)) & " then for " & time'image(t);
      wait for t;
      lv <= lv + i;
      -- A condition that holds before the deadline, then one that does not.
      wait until e(2) = '1' for 3 * t;
      report "until for: " & std_logic'image(e(2));
      wait until lv = 31 for 2 ns;
      report "deadline: lv " & integer'image(lv);
      wait until e(3) = '1' and e(1) = '0' for t;
      report "two signals or deadline: " & std_logic'image(e(3)) & std_logic'image(e(1));
      hits := hits + 1;
    end loop;
    wait on clk, e for period;
    report "kinds done " & integer'image(hits);
  end procedure;

  -- Two processes wait in here at once: each keeps its own text and record while suspended.
  procedure serve(signal req : in std_logic; signal ack : out std_logic; tag : character; n : natural) is
    variable text : string(1 to 4) := "....";
    variable st : pair_t := (0, ' ');
    variable sum : natural := 0;
  begin
    text(1) := tag;
    st.last := tag;
    for i in 1 to n loop
      wait until req = '1';
      sum := sum + i;
      ack <= '1';
      wait until req = '0';
      ack <= '0';
      if i = 3 then
        text(2 + i mod 3) := character'val(character'pos(tag) + sum);
        st.count := sum;
      end if;
    end loop;
    report tag & " " & text & " " & integer'image(st.count) & " " & st.last & " " & integer'image(sum);
  end procedure;

  -- Called again with another actual: each call waits on its own.
  procedure follow(signal a : in std_logic; n : natural) is
  begin
    for i in 1 to n loop
      wait on a;
      wait until rising_edge(a) for 40 ns;
      report "follow " & integer'image(i) & " " & std_logic'image(a);
    end loop;
  end procedure;

  procedure stuck(d : time) is
    variable w : time := d;
  begin
    wait for 1 ns;
    w := w - 2 ns;
    wait for w;
  end procedure;
begin
  clk <= not clk after period / 2 when not done;

  pp : process
  begin
    pulse(p1, 3);
    wait for 7 ns;
    pulse(p1, 1);
    wait;
  end process;

  pq : process
  begin
    wait for 12 ns;
    pulse(p2, 2);
    wait;
  end process;

  pf : process
  begin
    follow(req_b, 2);
    follow(p1, 1);
    follow(req_a, 2);
    wait;
  end process;

  pk : process
  begin
    kinds(level, v, 3);
    wait;
  end process;

  stim : process
  begin
    for i in 0 to 11 loop
      wait for 4 ns;
      v <= v(3) & v(0 to 2);
      if i = 0 then
        v <= "0101";
      end if;
    end loop;
    wait;
  end process;

  -- Both servers stand in `serve` while their requests interleave.
  ra : process
  begin
    for i in 1 to 5 loop
      req_a <= '1';
      wait until ack_a = '1';
      wait for 3 ns;
      req_a <= '0';
      wait for 5 ns;
    end loop;
    wait;
  end process;

  rb : process
  begin
    wait for 2 ns;
    for i in 1 to 4 loop
      req_b <= '1';
      wait for 9 ns;
      req_b <= '0';
      wait until ack_b = '0';
      wait for 1 ns;
    end loop;
    wait;
  end process;

  sa : process
  begin
    serve(req_a, ack_a, 'a', 5);
    wait;
  end process;

  sb : process
  begin
    serve(req_b, ack_b, 'x', 4);
    wait;
  end process;

  -- A negative timeout, computed in the procedure: the interpreter reports it.
  pz : process
  begin
    wait for 300 ns;
    done <= true;
    stuck(3 ns);
    stuck(1 ns);
    wait;
  end process;

  watch : process (p1, p2, level)
  begin
    report std_logic'image(p1) & std_logic'image(p2) & " " & integer'image(level);
  end process;
end;
