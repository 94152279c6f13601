-- Composite values across compiled code: functions returning vectors that the direct form
-- refuses (they report) run in the frame form, each return made by the interpreter; functions
-- of integer_vector and record parameters run in the direct form from interpreted calls (their
-- arguments copied into flat images); assignments of records and integer arrays, and of their
-- elements, from calls in a compiled process are evaluated by the interpreter in place. The
-- last assignment's length does not fit its target and fails the process.
library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;
entity frame_composites is end entity;
architecture a of frame_composites is
  type pair is record
    x : integer;
    tag : character;
    v : integer_vector(0 to 2);
    b : std_logic_vector(3 downto 0);
  end record;
  type outer is record
    p : pair;
    k : natural;
  end record;
  function bits(n : natural) return std_logic_vector is
    variable k : natural := n;
    variable c : natural := 0;
  begin
    while k > 0 loop
      if k mod 2 = 1 then c := c + 1; end if;
      k := k / 2;
    end loop;
    report integer'image(c) & " ones in " & integer'image(n);
    return std_logic_vector(to_unsigned(c, 4));
  end function;
  function label_of(n : integer) return string is
    variable s : integer := n;
  begin
    s := s * 2 + 1;
    if s > 40 then s := s - 40; end if;
    report "label " & integer'image(s);
    return integer'image(s) & "!";
  end function;
  function total(a : integer_vector) return integer is
    variable s : integer := 0;
  begin
    for i in a'range loop
      s := s + a(i) * (i - a'low + 1);
    end loop;
    return s + a'length * 1000 + a'left;
  end function;
  function weigh(p : pair) return integer is
    variable s : integer := p.x;
  begin
    for i in 0 to 2 loop s := s + p.v(i) * 10; end loop;
    if p.b(2) = '1' then s := s + 1; end if;
    return s + character'pos(p.tag) * 100;
  end function;
  function deep(o : outer; i : integer) return integer is
  begin
    return o.p.x * 2 + o.k + o.p.v(i);
  end function;
  function make(k : integer) return pair is
  begin
    return (k * 3, 'a', (k, -k, k * k), std_logic_vector(to_unsigned(k mod 16, 4)));
  end function;
  function ramp(k : integer; n : natural) return integer_vector is
    variable r : integer_vector(1 to n);
  begin
    for i in r'range loop r(i) := i * k; end loop;
    return r;
  end function;
  function pick(n : integer) return integer is
  begin
    report "pick " & integer'image(n);
    return n mod 7;
  end function;
  signal clk : std_logic := '0';
  signal count : integer := 0;
begin
  clk <= not clk after 5 ns when now < 300 ns;

  -- Interpreted calls (no wait in a loop: the process itself stays interpreted or compiles).
  calls: process
    variable v : integer_vector(1 to 4) := (5, -3, 700, 2);
    variable d : integer_vector(7 downto 5) := (1, 2, 300);
    variable r : pair := (4, 'Q', (1, 2, 3), "0110");
    variable acc : integer := 0;
  begin
    for k in 1 to 12 loop
      acc := acc + total(v) + total(d) + weigh(r) + deep((r, k), k mod 3);
      v(2) := v(2) + k;
      r.x := r.x - 1;
      r.b(2) := not r.b(2);
      report label_of(k) & " " & to_string(bits(k * 5));
    end loop;
    report "acc " & integer'image(acc) & " null " & integer'image(total(v(3 to 2)));
    wait;
  end process;

  -- A clocked process the frame form compiles: its composite assignments are evaluated by the
  -- interpreter in place.
  clocked: process (clk)
    variable p : pair;
    variable iv : integer_vector(1 to 3);
    variable b : std_logic_vector(3 downto 0);
    variable n : integer := 0;
    variable t : integer := 0;
  begin
    if rising_edge(clk) then
      n := n + 1;
      p := make(n);
      iv := ramp(n, 3);
      b := bits(n * 7);
      p.v(n mod 3) := pick(n);
      iv(n mod 3 + 1) := pick(n + 1);
      t := t + p.x + p.v(2) + iv(2) + iv(3) + to_integer(unsigned(b));
      count <= t;
      if n = 29 then
        report "t " & integer'image(t) & " " & to_string(b) & " " & to_string(p.b);
        iv := ramp(n, 4);
      end if;
    end if;
  end process;
end architecture;
