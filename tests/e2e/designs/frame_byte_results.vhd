-- Frame-form functions (an array of records the direct form does not take) returning byte
-- arrays: a static result subtype (a record's field, a vector operator on it, a string
-- constant) and unconstrained results (a field keeps its bounds, std_logic_1164's and BIT's
-- `not` make theirs). `fail_at` = 1 assigns a result to a variable of another length, 2 returns
-- a constant of another length than the result subtype.
library ieee;
use ieee.std_logic_1164.all;
entity frame_byte_results is
  generic (fail_at : natural := 0);
end entity;
architecture a of frame_byte_results is
  subtype byte_t is std_logic_vector(7 downto 0);
  type pair_t is record
    x : integer;
    l : byte_t;
    b : bit_vector(2 to 5);
  end record;
  type rec_arr is array (0 to 1) of pair_t;
  function mk(p : pair_t; by : integer) return byte_t is
    variable a : rec_arr := (others => p);
    variable s : integer := 0;
  begin
    for i in 0 to 1 loop
      s := s + a(i).x + by;
    end loop;
    s := s * 7 + by;
    if s mod 2 = 0 then
      return p.l;
    end if;
    if s mod 3 = 0 then
      return p.l xor "01010101";
    end if;
    if fail_at = 2 and by = 19 then
      return "1010";
    end if;
    if s mod 5 = 0 then
      return not p.l;
    end if;
    return "10101010";
  end function;
  function op(p : pair_t; by : integer) return std_logic_vector is
    variable a : rec_arr := (others => p);
    variable s : integer := 0;
  begin
    for i in 0 to 1 loop
      s := s + a(i).x + by;
    end loop;
    s := s * 7 + by;
    if s mod 4 = 1 then
      return p.l;
    end if;
    return not p.l;
  end function;
  function bits(p : pair_t; by : integer) return bit_vector is
    variable a : rec_arr := (others => p);
    variable s : integer := 0;
  begin
    for i in 0 to 1 loop
      s := s + a(i).x + by;
    end loop;
    if s mod 3 = 1 then
      return p.b;
    end if;
    return not p.b;
  end function;
begin
  run: process
    variable q : pair_t := (1, "00110101", "1100");
    variable v : byte_t := "11001010";
    variable w : std_logic_vector(0 to 7) := "11001010";
    variable short : std_logic_vector(3 downto 0);
    variable s : integer := 0;
  begin
    for i in 1 to 30 loop
      v := mk(q, i);
      q.x := q.x + 1;
      q.l := v;
      w := op(q, i);
      q.b := bits(q, i);
      s := s + op(q, i)'left + bits(q, i + 1)'left * 10 + bits(q, i)'right * 100;
      if fail_at = 1 and i = 21 then
        short := op(q, i);
      end if;
      if i mod 10 = 5 then
        report integer'image(i) & ": " & to_string(v) & " " & to_string(w) & " " & to_string(q.b) & " " &
               integer'image(s);
      end if;
    end loop;
    wait;
  end process;
end architecture;
