entity tb is
end entity;
architecture sim of tb is
  type mat is array (natural range <>, natural range <>) of bit_vector;
  type vecs is array (natural range <>) of bit_vector;
  function elem_len(x : mat) return integer is
  begin
    return x'element'length;
  end function;
  function elem_len1(x : vecs) return integer is
  begin
    return x'element'length;
  end function;
  constant m : mat(0 to 1, 0 to 2)(3 downto 0) := (others => (others => "0000"));
  constant v : vecs(0 to 1)(5 downto 0) := (others => "000000");
begin
  process
  begin
    report "2-D element length " & integer'image(elem_len(m)) & ", 1-D " & integer'image(elem_len1(v));
    wait;
  end process;
end architecture;
