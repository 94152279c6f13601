package bins is
  type state_t is (idle, busy, done);
  type bin_t is record
    min : integer;
    max : integer;
  end record;
  subtype bin_sub is bin_t;
  type bin_arr is array (natural range <>) of bin_t;
  type bin_ptr is access bin_t;
  function get_bin (i : natural) return bin_t;
  procedure skip_space (
    ------------------------------------------------
    variable pos : inout natural;
    -- how far to go
    Empty : out boolean
  ) ;
  constant LIMIT : natural := 4;
end package bins;

package body bins is
  function get_bin (i : natural) return bin_t is
  begin
    return (min => i, max => i + 1);
  end function get_bin;

  procedure skip_space (
    ------------------------------------------------
    variable pos : inout natural;
    -- how far to go
    Empty : out boolean
  ) is
    variable left : natural := 0;
  begin
    Empty := pos = 0;
    pos := pos + left;
  end procedure skip_space;
end package body bins;
