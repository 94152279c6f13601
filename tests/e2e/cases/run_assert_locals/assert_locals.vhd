-- Assertions in functions beside an alias and an integer-array local: one that holds lets the
-- compiled code go on, one that fails gives the call to the interpreter, which reports it.
entity assert_locals is
end entity;

architecture test of assert_locals is
  function first_ones(v : bit_vector; n : natural) return natural is
    alias xv : bit_vector(1 to v'length) is v;
    variable s : natural := 0;
  begin
    assert n <= v'length
      report "first_ones: " & integer'image(n) & " past " & integer'image(v'length) severity warning;
    for i in 1 to n loop
      if i <= v'length then
        if xv(i) = '1' then
          s := s + 1;
        end if;
      end if;
    end loop;
    return s;
  end function;

  function spread(k : integer) return integer is
    variable t : integer_vector(0 to 3) := (others => 0);
  begin
    for i in t'range loop
      t(i) := k * i;
      assert t(i) < 100 report "spread: " & integer'image(t(i)) severity note;
    end loop;
    return t(3) - t(1);
  end function;

  function checked(v : bit_vector) return natural is
    alias xv : bit_vector(v'length - 1 downto 0) is v;
  begin
    assert xv(0) = '0' report "checked: odd " & integer'image(v'length) severity error;
    if xv(xv'left) = '1' then
      return 2;
    end if;
    return 1;
  end function;
begin
  process
    variable b : bit_vector(7 downto 0);
    variable total : integer := 0;
  begin
    for k in 0 to 11 loop
      for j in 0 to 7 loop
        b(j) := bit'val((k * 37 / 2 ** j) mod 2);
      end loop;
      total := total + first_ones(b, k) + spread(k * 3) + checked(b);
      report integer'image(k) & " " & integer'image(first_ones(b, k)) & " " & integer'image(spread(k * 3))
             & " " & integer'image(checked(b)) & " total " & integer'image(total);
    end loop;
    assert false report "done " & integer'image(checked("1")) severity failure;
    wait;
  end process;
end architecture;
