-- Vexara built-in library: package body IEEE.STD_LOGIC_1164 (VHDL-93 form).
-- Written for the Vexara simulator; the native run-time replaces the hot subprograms
-- for ordinary values and falls back to these bodies otherwise.

package body STD_LOGIC_1164 is

  type logic_matrix is array (STD_ULOGIC, STD_ULOGIC) of STD_ULOGIC;
  type logic_row is array (STD_ULOGIC) of STD_ULOGIC;

  -- Row: value so far, column: next driver.
  constant resolution_table : logic_matrix := (
  --   U    X    0    1    Z    W    L    H    -
    ('U', 'U', 'U', 'U', 'U', 'U', 'U', 'U', 'U'),  -- U
    ('U', 'X', 'X', 'X', 'X', 'X', 'X', 'X', 'X'),  -- X
    ('U', 'X', '0', 'X', '0', '0', '0', '0', 'X'),  -- 0
    ('U', 'X', 'X', '1', '1', '1', '1', '1', 'X'),  -- 1
    ('U', 'X', '0', '1', 'Z', 'W', 'L', 'H', 'X'),  -- Z
    ('U', 'X', '0', '1', 'W', 'W', 'W', 'W', 'X'),  -- W
    ('U', 'X', '0', '1', 'L', 'W', 'L', 'W', 'X'),  -- L
    ('U', 'X', '0', '1', 'H', 'W', 'W', 'H', 'X'),  -- H
    ('U', 'X', 'X', 'X', 'X', 'X', 'X', 'X', 'X')   -- -
  );

  constant and_table : logic_matrix := (
  --   U    X    0    1    Z    W    L    H    -
    ('U', 'U', '0', 'U', 'U', 'U', '0', 'U', 'U'),  -- U
    ('U', 'X', '0', 'X', 'X', 'X', '0', 'X', 'X'),  -- X
    ('0', '0', '0', '0', '0', '0', '0', '0', '0'),  -- 0
    ('U', 'X', '0', '1', 'X', 'X', '0', '1', 'X'),  -- 1
    ('U', 'X', '0', 'X', 'X', 'X', '0', 'X', 'X'),  -- Z
    ('U', 'X', '0', 'X', 'X', 'X', '0', 'X', 'X'),  -- W
    ('0', '0', '0', '0', '0', '0', '0', '0', '0'),  -- L
    ('U', 'X', '0', '1', 'X', 'X', '0', '1', 'X'),  -- H
    ('U', 'X', '0', 'X', 'X', 'X', '0', 'X', 'X')   -- -
  );

  constant or_table : logic_matrix := (
  --   U    X    0    1    Z    W    L    H    -
    ('U', 'U', 'U', '1', 'U', 'U', 'U', '1', 'U'),  -- U
    ('U', 'X', 'X', '1', 'X', 'X', 'X', '1', 'X'),  -- X
    ('U', 'X', '0', '1', 'X', 'X', '0', '1', 'X'),  -- 0
    ('1', '1', '1', '1', '1', '1', '1', '1', '1'),  -- 1
    ('U', 'X', 'X', '1', 'X', 'X', 'X', '1', 'X'),  -- Z
    ('U', 'X', 'X', '1', 'X', 'X', 'X', '1', 'X'),  -- W
    ('U', 'X', '0', '1', 'X', 'X', '0', '1', 'X'),  -- L
    ('1', '1', '1', '1', '1', '1', '1', '1', '1'),  -- H
    ('U', 'X', 'X', '1', 'X', 'X', 'X', '1', 'X')   -- -
  );

  constant xor_table : logic_matrix := (
  --   U    X    0    1    Z    W    L    H    -
    ('U', 'U', 'U', 'U', 'U', 'U', 'U', 'U', 'U'),  -- U
    ('U', 'X', 'X', 'X', 'X', 'X', 'X', 'X', 'X'),  -- X
    ('U', 'X', '0', '1', 'X', 'X', '0', '1', 'X'),  -- 0
    ('U', 'X', '1', '0', 'X', 'X', '1', '0', 'X'),  -- 1
    ('U', 'X', 'X', 'X', 'X', 'X', 'X', 'X', 'X'),  -- Z
    ('U', 'X', 'X', 'X', 'X', 'X', 'X', 'X', 'X'),  -- W
    ('U', 'X', '0', '1', 'X', 'X', '0', '1', 'X'),  -- L
    ('U', 'X', '1', '0', 'X', 'X', '1', '0', 'X'),  -- H
    ('U', 'X', 'X', 'X', 'X', 'X', 'X', 'X', 'X')   -- -
  );

  --                                   U    X    0    1    Z    W    L    H    -
  constant not_table  : logic_row := ('U', 'X', '1', '0', 'X', 'X', '1', '0', 'X');
  constant x01_table  : logic_row := ('X', 'X', '0', '1', 'X', 'X', '0', '1', 'X');
  constant x01z_table : logic_row := ('X', 'X', '0', '1', 'Z', 'X', '0', '1', 'X');
  constant ux01_table : logic_row := ('U', 'X', '0', '1', 'X', 'X', '0', '1', 'X');

  type logic_op is (op_and, op_nand, op_or, op_nor, op_xor, op_xnor);

  function op_name (op : logic_op) return STRING is
  begin
    case op is
      when op_and  => return "and";
      when op_nand => return "nand";
      when op_or   => return "or";
      when op_nor  => return "nor";
      when op_xor  => return "xor";
      when op_xnor => return "xnor";
    end case;
  end function op_name;

  function apply (op : logic_op; l, r : STD_ULOGIC) return STD_ULOGIC is
  begin
    case op is
      when op_and  => return and_table(l, r);
      when op_nand => return not_table(and_table(l, r));
      when op_or   => return or_table(l, r);
      when op_nor  => return not_table(or_table(l, r));
      when op_xor  => return xor_table(l, r);
      when op_xnor => return not_table(xor_table(l, r));
    end case;
  end function apply;

  function apply (op : logic_op; l, r : STD_ULOGIC_VECTOR) return STD_ULOGIC_VECTOR is
    alias lv : STD_ULOGIC_VECTOR(1 to l'length) is l;
    alias rv : STD_ULOGIC_VECTOR(1 to r'length) is r;
    variable result : STD_ULOGIC_VECTOR(1 to l'length);
  begin
    if l'length /= r'length then
      assert FALSE
        report "STD_LOGIC_1164.""" & op_name(op) & """: arguments of overloaded '" & op_name(op)
               & "' operator are not of the same length"
        severity FAILURE;
    else
      for i in result'range loop
        result(i) := apply(op, lv(i), rv(i));
      end loop;
    end if;
    return result;
  end function apply;

  function convert (tbl : logic_row; s : STD_ULOGIC_VECTOR) return STD_ULOGIC_VECTOR is
    alias sv : STD_ULOGIC_VECTOR(1 to s'length) is s;
    variable result : STD_ULOGIC_VECTOR(1 to s'length);
  begin
    for i in result'range loop
      result(i) := tbl(sv(i));
    end loop;
    return result;
  end function convert;

  function from_bits (b : BIT_VECTOR) return STD_ULOGIC_VECTOR is
    alias bv : BIT_VECTOR(1 to b'length) is b;
    variable result : STD_ULOGIC_VECTOR(1 to b'length);
  begin
    for i in result'range loop
      if bv(i) = '1' then
        result(i) := '1';
      else
        result(i) := '0';
      end if;
    end loop;
    return result;
  end function from_bits;

  -------------------------------------------------------------------
  -- resolution
  -------------------------------------------------------------------

  function RESOLVED (s : STD_ULOGIC_VECTOR) return STD_ULOGIC is
    variable result : STD_ULOGIC := 'Z';
  begin
    if s'length = 1 then
      return s(s'low);
    end if;
    for i in s'range loop
      result := resolution_table(result, s(i));
    end loop;
    return result;
  end function RESOLVED;

  -------------------------------------------------------------------
  -- logical operators
  -------------------------------------------------------------------

  function "and"  (l : STD_ULOGIC; r : STD_ULOGIC) return UX01 is
  begin
    return and_table(l, r);
  end function "and";

  function "nand" (l : STD_ULOGIC; r : STD_ULOGIC) return UX01 is
  begin
    return not_table(and_table(l, r));
  end function "nand";

  function "or"   (l : STD_ULOGIC; r : STD_ULOGIC) return UX01 is
  begin
    return or_table(l, r);
  end function "or";

  function "nor"  (l : STD_ULOGIC; r : STD_ULOGIC) return UX01 is
  begin
    return not_table(or_table(l, r));
  end function "nor";

  function "xor"  (l : STD_ULOGIC; r : STD_ULOGIC) return UX01 is
  begin
    return xor_table(l, r);
  end function "xor";

  function "xnor" (l : STD_ULOGIC; r : STD_ULOGIC) return UX01 is
  begin
    return not_table(xor_table(l, r));
  end function "xnor";

  function "not"  (l : STD_ULOGIC) return UX01 is
  begin
    return not_table(l);
  end function "not";

  function "and"  (l, r : STD_ULOGIC_VECTOR) return STD_ULOGIC_VECTOR is
  begin
    return apply(op_and, l, r);
  end function "and";

  function "nand" (l, r : STD_ULOGIC_VECTOR) return STD_ULOGIC_VECTOR is
  begin
    return apply(op_nand, l, r);
  end function "nand";

  function "or"   (l, r : STD_ULOGIC_VECTOR) return STD_ULOGIC_VECTOR is
  begin
    return apply(op_or, l, r);
  end function "or";

  function "nor"  (l, r : STD_ULOGIC_VECTOR) return STD_ULOGIC_VECTOR is
  begin
    return apply(op_nor, l, r);
  end function "nor";

  function "xor"  (l, r : STD_ULOGIC_VECTOR) return STD_ULOGIC_VECTOR is
  begin
    return apply(op_xor, l, r);
  end function "xor";

  function "xnor" (l, r : STD_ULOGIC_VECTOR) return STD_ULOGIC_VECTOR is
  begin
    return apply(op_xnor, l, r);
  end function "xnor";

  function "not"  (l : STD_ULOGIC_VECTOR) return STD_ULOGIC_VECTOR is
  begin
    return convert(not_table, l);
  end function "not";

  function "and"  (l, r : STD_LOGIC_VECTOR) return STD_LOGIC_VECTOR is
  begin
    return STD_LOGIC_VECTOR(apply(op_and, STD_ULOGIC_VECTOR(l), STD_ULOGIC_VECTOR(r)));
  end function "and";

  function "nand" (l, r : STD_LOGIC_VECTOR) return STD_LOGIC_VECTOR is
  begin
    return STD_LOGIC_VECTOR(apply(op_nand, STD_ULOGIC_VECTOR(l), STD_ULOGIC_VECTOR(r)));
  end function "nand";

  function "or"   (l, r : STD_LOGIC_VECTOR) return STD_LOGIC_VECTOR is
  begin
    return STD_LOGIC_VECTOR(apply(op_or, STD_ULOGIC_VECTOR(l), STD_ULOGIC_VECTOR(r)));
  end function "or";

  function "nor"  (l, r : STD_LOGIC_VECTOR) return STD_LOGIC_VECTOR is
  begin
    return STD_LOGIC_VECTOR(apply(op_nor, STD_ULOGIC_VECTOR(l), STD_ULOGIC_VECTOR(r)));
  end function "nor";

  function "xor"  (l, r : STD_LOGIC_VECTOR) return STD_LOGIC_VECTOR is
  begin
    return STD_LOGIC_VECTOR(apply(op_xor, STD_ULOGIC_VECTOR(l), STD_ULOGIC_VECTOR(r)));
  end function "xor";

  function "xnor" (l, r : STD_LOGIC_VECTOR) return STD_LOGIC_VECTOR is
  begin
    return STD_LOGIC_VECTOR(apply(op_xnor, STD_ULOGIC_VECTOR(l), STD_ULOGIC_VECTOR(r)));
  end function "xnor";

  function "not"  (l : STD_LOGIC_VECTOR) return STD_LOGIC_VECTOR is
  begin
    return STD_LOGIC_VECTOR(convert(not_table, STD_ULOGIC_VECTOR(l)));
  end function "not";

  -------------------------------------------------------------------
  -- conversion functions
  -------------------------------------------------------------------

  function To_bit (s : STD_ULOGIC; xmap : BIT := '0') return BIT is
  begin
    case s is
      when '0' | 'L' => return '0';
      when '1' | 'H' => return '1';
      when others    => return xmap;
    end case;
  end function To_bit;

  function To_bitvector (s : STD_LOGIC_VECTOR; xmap : BIT := '0') return BIT_VECTOR is
  begin
    return To_bitvector(STD_ULOGIC_VECTOR(s), xmap);
  end function To_bitvector;

  function To_bitvector (s : STD_ULOGIC_VECTOR; xmap : BIT := '0') return BIT_VECTOR is
    alias sv : STD_ULOGIC_VECTOR(s'length - 1 downto 0) is s;
    variable result : BIT_VECTOR(s'length - 1 downto 0);
  begin
    for i in result'range loop
      result(i) := To_bit(sv(i), xmap);
    end loop;
    return result;
  end function To_bitvector;

  function To_StdULogic (b : BIT) return STD_ULOGIC is
  begin
    if b = '1' then
      return '1';
    end if;
    return '0';
  end function To_StdULogic;

  function To_StdLogicVector (b : BIT_VECTOR) return STD_LOGIC_VECTOR is
    alias bv : BIT_VECTOR(b'length - 1 downto 0) is b;
    variable result : STD_LOGIC_VECTOR(b'length - 1 downto 0);
  begin
    for i in result'range loop
      result(i) := To_StdULogic(bv(i));
    end loop;
    return result;
  end function To_StdLogicVector;

  function To_StdLogicVector (s : STD_ULOGIC_VECTOR) return STD_LOGIC_VECTOR is
    alias sv : STD_ULOGIC_VECTOR(s'length - 1 downto 0) is s;
  begin
    return STD_LOGIC_VECTOR(sv);
  end function To_StdLogicVector;

  function To_StdULogicVector (b : BIT_VECTOR) return STD_ULOGIC_VECTOR is
    alias bv : BIT_VECTOR(b'length - 1 downto 0) is b;
    variable result : STD_ULOGIC_VECTOR(b'length - 1 downto 0);
  begin
    for i in result'range loop
      result(i) := To_StdULogic(bv(i));
    end loop;
    return result;
  end function To_StdULogicVector;

  function To_StdULogicVector (s : STD_LOGIC_VECTOR) return STD_ULOGIC_VECTOR is
    alias sv : STD_LOGIC_VECTOR(s'length - 1 downto 0) is s;
  begin
    return STD_ULOGIC_VECTOR(sv);
  end function To_StdULogicVector;

  -------------------------------------------------------------------
  -- strength strippers and type converters
  -------------------------------------------------------------------

  function To_X01 (s : STD_LOGIC_VECTOR) return STD_LOGIC_VECTOR is
  begin
    return STD_LOGIC_VECTOR(convert(x01_table, STD_ULOGIC_VECTOR(s)));
  end function To_X01;

  function To_X01 (s : STD_ULOGIC_VECTOR) return STD_ULOGIC_VECTOR is
  begin
    return convert(x01_table, s);
  end function To_X01;

  function To_X01 (s : STD_ULOGIC) return X01 is
  begin
    return x01_table(s);
  end function To_X01;

  function To_X01 (b : BIT_VECTOR) return STD_LOGIC_VECTOR is
  begin
    return STD_LOGIC_VECTOR(from_bits(b));
  end function To_X01;

  function To_X01 (b : BIT_VECTOR) return STD_ULOGIC_VECTOR is
  begin
    return from_bits(b);
  end function To_X01;

  function To_X01 (b : BIT) return X01 is
  begin
    return To_StdULogic(b);
  end function To_X01;

  function To_X01Z (s : STD_LOGIC_VECTOR) return STD_LOGIC_VECTOR is
  begin
    return STD_LOGIC_VECTOR(convert(x01z_table, STD_ULOGIC_VECTOR(s)));
  end function To_X01Z;

  function To_X01Z (s : STD_ULOGIC_VECTOR) return STD_ULOGIC_VECTOR is
  begin
    return convert(x01z_table, s);
  end function To_X01Z;

  function To_X01Z (s : STD_ULOGIC) return X01Z is
  begin
    return x01z_table(s);
  end function To_X01Z;

  function To_X01Z (b : BIT_VECTOR) return STD_LOGIC_VECTOR is
  begin
    return STD_LOGIC_VECTOR(from_bits(b));
  end function To_X01Z;

  function To_X01Z (b : BIT_VECTOR) return STD_ULOGIC_VECTOR is
  begin
    return from_bits(b);
  end function To_X01Z;

  function To_X01Z (b : BIT) return X01Z is
  begin
    return To_StdULogic(b);
  end function To_X01Z;

  function To_UX01 (s : STD_LOGIC_VECTOR) return STD_LOGIC_VECTOR is
  begin
    return STD_LOGIC_VECTOR(convert(ux01_table, STD_ULOGIC_VECTOR(s)));
  end function To_UX01;

  function To_UX01 (s : STD_ULOGIC_VECTOR) return STD_ULOGIC_VECTOR is
  begin
    return convert(ux01_table, s);
  end function To_UX01;

  function To_UX01 (s : STD_ULOGIC) return UX01 is
  begin
    return ux01_table(s);
  end function To_UX01;

  function To_UX01 (b : BIT_VECTOR) return STD_LOGIC_VECTOR is
  begin
    return STD_LOGIC_VECTOR(from_bits(b));
  end function To_UX01;

  function To_UX01 (b : BIT_VECTOR) return STD_ULOGIC_VECTOR is
  begin
    return from_bits(b);
  end function To_UX01;

  function To_UX01 (b : BIT) return UX01 is
  begin
    return To_StdULogic(b);
  end function To_UX01;

  -------------------------------------------------------------------
  -- edge detection
  -------------------------------------------------------------------

  function rising_edge (signal s : STD_ULOGIC) return BOOLEAN is
  begin
    return s'event and To_X01(s) = '1' and To_X01(s'last_value) = '0';
  end function rising_edge;

  function falling_edge (signal s : STD_ULOGIC) return BOOLEAN is
  begin
    return s'event and To_X01(s) = '0' and To_X01(s'last_value) = '1';
  end function falling_edge;

  -------------------------------------------------------------------
  -- object contains an unknown
  -------------------------------------------------------------------

  function Is_X (s : STD_ULOGIC_VECTOR) return BOOLEAN is
  begin
    for i in s'range loop
      if Is_X(s(i)) then
        return TRUE;
      end if;
    end loop;
    return FALSE;
  end function Is_X;

  function Is_X (s : STD_LOGIC_VECTOR) return BOOLEAN is
  begin
    return Is_X(STD_ULOGIC_VECTOR(s));
  end function Is_X;

  function Is_X (s : STD_ULOGIC) return BOOLEAN is
  begin
    case s is
      when 'U' | 'X' | 'Z' | 'W' | '-' => return TRUE;
      when others => return FALSE;
    end case;
  end function Is_X;

end package body STD_LOGIC_1164;
