entity elab_assert is end entity;
architecture a of elab_assert is
  function checked(n : integer) return integer is
  begin
    assert n > 0 report "n must be positive, not " & integer'image(n) severity failure;
    return n;
  end function;
  constant c : integer := checked(-1);
begin
end architecture;
