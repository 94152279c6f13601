-- Signals resolved by user functions, driven by several processes over many rounds: integers
-- (the largest by `maximum`, the least by `minimum` of none or more, a sum), std_ulogic by
-- `maximum`, a record, a vector resolved whole, drivers that go 'Z' or disconnect, a function
-- that reports on a conflict and one that fails, which ends the run.
library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;
entity resolved_table is end entity;
architecture a of resolved_table is
  function rmax(s : integer_vector) return integer is
  begin
    return maximum(s);
  end function;
  -- integer'high when every driver is disconnected.
  function rmin(s : integer_vector) return integer is
  begin
    return minimum(s);
  end function;
  function rlmax(s : std_ulogic_vector) return std_ulogic is
  begin
    return maximum(s);
  end function;
  function rsum(s : integer_vector) return integer is
    variable t : integer := 0;
  begin
    for i in s'range loop t := t + s(i); end loop;
    return t;
  end function;
  type pair is record
    a : integer;
    b : boolean;
  end record;
  type pair_vector is array (natural range <>) of pair;
  function rpair(s : pair_vector) return pair is
    variable r : pair := (integer'low, false);
  begin
    for i in s'range loop
      if s(i).a > r.a then r.a := s(i).a; end if;
      r.b := r.b or s(i).b;
    end loop;
    return r;
  end function;
  type slv_vector is array (natural range <>) of std_logic_vector(7 downto 0);
  -- The first driver that is not all 'Z'; a report when two such drivers differ.
  function rbus(s : slv_vector) return std_logic_vector is
    variable r : std_logic_vector(7 downto 0) := (others => 'Z');
    variable seen : boolean := false;
  begin
    for i in s'range loop
      if s(i) /= "ZZZZZZZZ" then
        if seen and s(i) /= r then
          report "bus conflict " & to_string(r) & " " & to_string(s(i));
          r := (others => 'X');
        elsif not seen then
          r := s(i);
          seen := true;
        end if;
      end if;
    end loop;
    return r;
  end function;
  function rcount(s : integer_vector) return integer is
  begin
    return s'length;
  end function;
  function rcheck(s : integer_vector) return integer is
  begin
    for i in s'range loop
      assert s(i) /= 1001 report "driver " & integer'image(i) & " drives " & integer'image(s(i))
        severity failure;
    end loop;
    return s(s'left);
  end function;
  subtype ichk is rcheck integer;
  signal f : ichk := 0;
  subtype imax is rmax integer;
  subtype isum is rsum integer;
  subtype imin is rmin integer;
  subtype lmax is rlmax std_ulogic;
  signal q : lmax := 'U';
  type levels is array (0 to 6) of std_ulogic;
  constant lv : levels := ('0', '1', 'Z', 'L', 'H', 'X', '-');
  signal lo : imin bus := 0;
  subtype rp is rpair pair;
  subtype rb is rbus std_logic_vector(7 downto 0);
  subtype icount is rcount integer;
  signal m : imax := 0;
  signal t : isum := 0;
  signal p : rp := (0, false);
  signal bus8 : rb := (others => 'Z');
  signal g : icount bus := 0;
  signal en : boolean := false;
  signal done : boolean := false;
begin
  drivers : for k in 0 to 2 generate
    process
    begin
      for i in 1 to 400 loop
        m <= (i * (k + 3)) mod 97;
        t <= i + k;
        p <= ((i * 7 + k * 13) mod 50, (i + k) mod 5 = 0);
        if k /= 2 and ((i + k) mod 3 = 0 or (k = 1 and i mod 100 = 0)) then
          bus8 <= std_logic_vector(to_unsigned((i + k) mod 256, 8));
        else
          bus8 <= "ZZZZZZZZ";
        end if;
        f <= i + 2 * k;
        q <= lv((i * (k + 1) + k) mod 7);
        wait for 1 ns;
      end loop;
      f <= 1000 + k;
      wait;
    end process;
  end generate;
  en <= not en after 3 ns when not done;
  blk : block (en) is
  begin
    g <= guarded 5;
    lo <= guarded 7;
  end block;
  process
  begin
    g <= 1;
    wait for 2 ns;
    g <= null;
    wait for 5 ns;
    g <= 2;
    wait;
  end process;
  watch : process
    variable sm, st, sa : integer := 0;
    variable nb, nq : natural := 0;
  begin
    for i in 1 to 400 loop
      wait for 1 ns;
      sm := sm + m;
      st := st + t;
      sa := sa + p.a;
      if p.b then nb := nb + 1; end if;
      nq := nq + std_ulogic'pos(q);
      if i mod 100 = 0 then
        report "round " & integer'image(i) & " m " & integer'image(sm) & " t " & integer'image(st) &
               " a " & integer'image(sa) & " b " & integer'image(nb) & " bus " & to_string(bus8) &
               " g " & integer'image(g) & " lo " & integer'image(lo) & " q " & integer'image(nq);
      end if;
    end loop;
    done <= true;
    wait;
  end process;
end architecture;
