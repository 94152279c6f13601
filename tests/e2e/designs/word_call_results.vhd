-- Processes calling functions that return integer arrays: the result assigned to a process
-- variable, passed on to another call, read by element; `slowed` does not compile (its image
-- call), so each call of it is made by the interpreter into the caller's area. `fail_at` ends
-- the run: an index outside a result (1), an error in the interpreted callee (2), a result of
-- another length (3).
entity word_call_results is
  generic (fail_at : natural := 0);
end entity;
architecture a of word_call_results is
  signal total_s : integer := 0;
  function shifted(w : integer_vector; by : integer) return integer_vector is
    variable r : integer_vector(w'range);
  begin
    for i in w'range loop
      r(i) := (w(i) + by * i) mod 1000;
    end loop;
    return r;
  end function;
  function reversed(w : integer_vector) return integer_vector is
    variable r : integer_vector(7 downto 0) := (others => 0);
  begin
    for i in 0 to 7 loop
      r(i) := w(w'left + i);
    end loop;
    return r;
  end function;
  function summed(w : integer_vector) return integer is
    variable s : integer := 0;
  begin
    for i in w'range loop
      s := s + w(i);
    end loop;
    return s;
  end function;
  function slowed(w : integer_vector; k : integer) return integer_vector is
    constant t : string := integer'image(k);
    variable r : integer_vector(w'range) := w;
  begin
    r(r'right) := (w(w'left) * 2 + t'length + 1 / (k - 25 * (fail_at mod 3 / 2))) mod 1000;
    return r;
  end function;
  function widened(w : integer_vector) return integer_vector is
  begin
    return w & w(w'left);
  end function;
begin
  run : process
    variable w : integer_vector(0 to 7) := (1, 2, 3, 4, 5, 6, 7, 8);
    variable acc : integer := 0;
  begin
    for k in 1 to 40 loop
      w := shifted(w, k mod 3 - 1);
      w := shifted(reversed(w), k);
      w := slowed(w, k);
      acc := acc + shifted(w, k)(k mod 8) + summed(reversed(shifted(w, -k)));
      if fail_at = 1 and k = 30 then
        acc := acc + reversed(w)(k);
      end if;
      if fail_at = 3 and k = 35 then
        w := widened(w);
      end if;
      total_s <= acc mod 100000;
      wait for 1 ns;
      if k mod 10 = 0 then
        report integer'image(k) & ": " & integer'image(total_s) & " " & integer'image(w(0)) & " " &
               integer'image(w(7));
      end if;
    end loop;
    wait;
  end process;
end architecture;
