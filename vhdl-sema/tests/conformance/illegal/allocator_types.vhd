entity top is end;
architecture a of top is
begin
  process
    type str_ptr_t is access string;
    type int_ptr_t is access integer;
    variable str_ptr : str_ptr_t;
    variable int_ptr : int_ptr_t;
  begin
    str_ptr := new string'("ok");
    int_ptr := new integer'(1);
    int_ptr := new natural;
    str_ptr := new integer'(1);
    int_ptr := new string'("no");
    str_ptr := new bit;
    wait;
  end process;
end;
