entity top is end;
architecture a of top is
  signal s : integer;
  impure function peek return integer is
  begin
    return s;
  end function;
  pure function reads_signal return integer is
  begin
    return s;
  end function;
  pure function calls_impure return integer is
  begin
    return peek;
  end function;
  pure function has_file return integer is
    file f : std.textio.text;
  begin
    return 0;
  end function;
  pure function own_objects (n : integer) return integer is
    variable v : integer := n;
    constant c : integer := 2;
  begin
    return v * c;
  end function;
  function does_wait return integer is
  begin
    wait for 1 ns;
    return 0;
  end function;
begin
  process
    variable count : integer := 0;
    pure function reads_variable return integer is
    begin
      return count;
    end function;
  begin
    wait;
  end process;
end;
