-- Record signals driven by a process from values of every kind: a record variable of the
-- process (whole, a field of it inside an aggregate), a constant of the package or of the
-- architecture, a function's result, records with REAL and integer-array fields and records
-- of std_ulogic scalars only; whole signals, fields and nested fields; zero, constant and
-- computed delays, transport. Generic `which` ends the run on an error after the drives before
-- it took effect: 1 a negative computed delay of a whole record, 2 a REAL field out of its
-- range, 3 a whole REAL signal out of its range.
library ieee;
use ieee.std_logic_1164.all;
package rvd_pkg is
  type req_t is record
    valid : std_logic;
    addr : std_logic_vector(7 downto 0);
    data : integer range 0 to 999;
  end record;
  type pair_t is record
    head : req_t;
    tag : natural;
  end record;
  type meas_t is record
    level : real range -10.0 to 10.0;
    ok : std_logic;
  end record;
  type tab_t is record
    n : integer_vector(0 to 2);
    f : std_logic;
  end record;
  type lrec_t is record
    a : std_logic;
    v : std_logic_vector(0 to 3);
  end record;
  constant req_idle_c : req_t := ('0', x"00", 0);
  constant req_probe_c : req_t := ('L', x"c3", 17);
  function init_req(a : natural) return req_t;
end package;

package body rvd_pkg is
  function init_req(a : natural) return req_t is
    variable r : req_t;
  begin
    r.valid := '0';
    r.addr := (others => 'Z');
    r.data := a;
    return r;
  end function;
end package body;

library ieee;
use ieee.std_logic_1164.all;
use work.rvd_pkg.all;
entity record_value_drives is
  generic (which : natural := 0);
end;

architecture a of record_value_drives is
  subtype small_real is real range -4.0 to 4.0;
  constant req_arch_c : req_t := ('H', x"5a", 99);
  signal clk : std_logic := '0';
  signal done : boolean := false;
  signal r : req_t := req_idle_c;
  signal pr : pair_t := (req_idle_c, 0);
  signal m, m2 : meas_t := (0.0, '0');
  signal x : small_real := 0.0;
  signal t : tab_t := ((0, 0, 0), '0');
  signal l : lrec_t := ('U', "UUUU");
begin
  clk <= not clk after 5 ns when not done;
  done <= true after 150 ns;

  p : process
    variable k : natural := 0;
    variable lr : req_t := ('H', x"3c", 7);
    variable lp : pair_t := (('1', x"0f", 3), 4);
    variable lm : meas_t := (1.5, '1');
    variable lt : tab_t := ((1, 2, 3), '1');
    variable ll : lrec_t := ('1', "01ZX");
  begin
    for i in 1 to 3 loop
      wait until rising_edge(clk);
      k := k + i;
      lr.data := k;
      lr.addr(i) := '1';
      r <= lr;
      pr.head <= lr after 1 ns;
      m <= lm;
      t <= lt;
      l <= ll;
      wait until rising_edge(clk);
      r <= req_arch_c after 2 ns;
      pr <= (lr, k);
      lm.level := -1.5 * real(i);
      m <= (level => 2.5 - real(i), ok => 'H') after 1 ns;
      lt.n(i - 1) := -k;
      t <= ((k, 2 * k, 3), ll.a) after 2 ns;
      ll.v(i) := '0';
      l <= (a => ll.v(0), v => ll.v);
      wait until rising_edge(clk);
      r <= transport req_probe_c;
      pr <= lp;
      pr.head.data <= k after 3 ns;
      m.level <= 0.25 * real(k) after 2 ns;
      t <= transport lt after 1 ns;
      wait until rising_edge(clk);
      r <= init_req(k + 5);
      case which is
        when 1 => r <= lr after (k - 50) * 1 ns;
        when others => null;
      end case;
    end loop;
    wait;
  end process;

  -- REAL words of a variable (the direct form only takes REAL locals).
  q : process
    variable g : real := 1.5;
  begin
    for i in 1 to 3 loop
      wait until rising_edge(clk);
      g := g * (-1.5);
      m2 <= (level => g / 2.0, ok => 'H') after 1 ns;
      x <= g / 4.0 after 3 ns;
      wait until rising_edge(clk);
      m2.level <= g + 0.25 after 2 ns;
      m2.ok <= '0';
      if i = 2 then
        case which is
          when 2 => m2.level <= g * 9.0;
          when 3 => x <= g * 2.0;
          when others => null;
        end case;
      end if;
    end loop;
    wait;
  end process;

  mon : process (r, pr, m, m2, x, t, l)
  begin
    report "r=" & std_logic'image(r.valid) & " " & to_string(r.addr) & " " & integer'image(r.data)
      & " pr=" & to_string(pr.head.addr) & " " & integer'image(pr.head.data) & " " & integer'image(pr.tag)
      & " m=" & real'image(m.level) & " " & std_logic'image(m.ok) & " x=" & real'image(x)
      & " m2=" & real'image(m2.level) & " " & std_logic'image(m2.ok)
      & " t=" & integer'image(t.n(0)) & " " & integer'image(t.n(1)) & " " & integer'image(t.n(2))
      & " " & std_logic'image(t.f) & " l=" & std_logic'image(l.a) & " " & to_string(l.v);
  end process;
end;
