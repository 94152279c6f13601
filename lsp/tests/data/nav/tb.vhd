use work.bins.all;
use work.helpers.all;

entity tb is
end entity tb;

architecture sim of tb is
  signal state : state_t := idle;
begin
  main : process
    variable BinVal : bin_arr(0 to 3);
    variable one : bin_sub;
    variable ptr : bin_ptr;
    variable pos : natural := 3;
    variable empty : boolean;
  begin
    ptr := new bin_t;
    ptr.all.max := BinVal(1).min + one.max;
    one.min := get_bin(2).max + first_min(BinVal);
    skip_space(pos, empty);
    steps : for i in 0 to LIMIT loop
      state <= busy;
    end loop steps;
    wait;
  end process main;

  gen : for k in 0 to 1 generate
  end generate gen;
end architecture sim;
