-- Variables of four and five dimensions in process code: elements read and stored at computed
-- indexes, whole assignment and comparison, an index out of range reported where the
-- interpreter reports it (generic `bad`).
entity matrix_deep is
  generic (bad : boolean := false);
end;
architecture a of matrix_deep is
  type t4 is array (0 to 2, 1 to 3, 3 downto 0, 0 to 1) of integer;
  type t5 is array (1 to 2, 0 to 1, 0 to 2, 2 downto 1, 0 to 1) of natural range 0 to 5000;
  type b4 is array (0 to 1, 0 to 1, 0 to 1, 0 to 1) of bit;
begin
  p : process
    variable m, n : t4;
    variable c : t5;
    variable f : b4;
    variable s : integer := 0;
    variable e : boolean;
  begin
    for r in 1 to 3 loop
      for i in 0 to 2 loop
        for j in 1 to 3 loop
          for k in 3 downto 0 loop
            for l in 0 to 1 loop
              m(i, j, k, l) := r * (i * 1000 + j * 100 + k * 10 + l);
            end loop;
          end loop;
        end loop;
      end loop;
      s := 0;
      for i in 0 to 2 loop
        for k in 0 to 3 loop
          s := s + m(i, 3 - i, k, k mod 2) - m(2 - i, 1, 3 - k, 1);
        end loop;
      end loop;
      report "round " & integer'image(r) & ": " & integer'image(s) & " " & integer'image(m(2, 3, 0, 1));
      for a1 in 1 to 2 loop
        for a2 in 0 to 1 loop
          for a3 in 0 to 2 loop
            for a4 in 2 downto 1 loop
              for a5 in 0 to 1 loop
                c(a1, a2, a3, a4, a5) := a1 * a2 + a3 * a4 * 7 + a5 + r * 100;
              end loop;
            end loop;
          end loop;
        end loop;
      end loop;
      report "c " & integer'image(c(2, 1, 2, 2, 1)) & " " & integer'image(c(1, 0, 0, 1, 0));
      f(r mod 2, 1, 0, r mod 2) := '1';
      n := m;
      e := n = m;
      n(1, 2, 3, 0) := -7;
      report "equal " & boolean'image(e) & " " & boolean'image(n = m) & " " & boolean'image(n /= m) & " "
        & integer'image(n(1, 2, 3, 0)) & " " & bit'image(f(1, 1, 0, 1)) & " " & bit'image(f(0, 1, 0, 1));
      if bad and r = 2 then
        s := m(1, 2, 4 - r * 3, 0);
      end if;
      wait for 1 ns;
    end loop;
    wait;
  end process;
end;
