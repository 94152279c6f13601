-- A choice known only at run time lies in the index subtype.
entity agg is end entity;
architecture a of agg is
  type nat_vec is array (natural range <>) of integer;
  function len(v : nat_vec) return integer is begin return v'length; end function;
begin
  p: process
    variable n : integer := 1;
  begin
    report integer'image(len(nat_vec'(n => 5)));
    n := -1;
    report integer'image(len(nat_vec'(n => 5)));
    wait;
  end process;
end architecture;
