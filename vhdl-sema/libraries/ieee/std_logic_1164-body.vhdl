-- Vexara built-in library: package body IEEE.STD_LOGIC_1164 (VHDL-2008 and later).
-- Written for the Vexara simulator; the native run-time replaces the hot subprograms
-- for ordinary values and falls back to these bodies otherwise.

use STD.TEXTIO.all;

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

  function apply (op : logic_op; l : STD_ULOGIC_VECTOR; r : STD_ULOGIC) return STD_ULOGIC_VECTOR is
    alias lv : STD_ULOGIC_VECTOR(1 to l'length) is l;
    variable result : STD_ULOGIC_VECTOR(1 to l'length);
  begin
    for i in result'range loop
      result(i) := apply(op, lv(i), r);
    end loop;
    return result;
  end function apply;

  function apply (op : logic_op; l : STD_ULOGIC; r : STD_ULOGIC_VECTOR) return STD_ULOGIC_VECTOR is
    alias rv : STD_ULOGIC_VECTOR(1 to r'length) is r;
    variable result : STD_ULOGIC_VECTOR(1 to r'length);
  begin
    for i in result'range loop
      result(i) := apply(op, l, rv(i));
    end loop;
    return result;
  end function apply;

  -- Folds from the rightmost element to the leftmost.
  function reduce (op : logic_op; l : STD_ULOGIC_VECTOR) return STD_ULOGIC is
    alias lv : STD_ULOGIC_VECTOR(1 to l'length) is l;
    variable result : STD_ULOGIC;
  begin
    case op is
      when op_and | op_nand =>
        result := '1';
        for i in lv'length downto 1 loop
          result := and_table(lv(i), result);
        end loop;
      when op_or | op_nor =>
        result := '0';
        for i in lv'length downto 1 loop
          result := or_table(lv(i), result);
        end loop;
      when op_xor | op_xnor =>
        result := '0';
        for i in lv'length downto 1 loop
          result := xor_table(lv(i), result);
        end loop;
    end case;
    if op = op_nand or op = op_nor or op = op_xnor then
      return not_table(result);
    end if;
    return result;
  end function reduce;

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

  function "and"  (l : STD_ULOGIC_VECTOR; r : STD_ULOGIC) return STD_ULOGIC_VECTOR is
  begin
    return apply(op_and, l, r);
  end function "and";

  function "and"  (l : STD_ULOGIC; r : STD_ULOGIC_VECTOR) return STD_ULOGIC_VECTOR is
  begin
    return apply(op_and, l, r);
  end function "and";

  function "nand" (l : STD_ULOGIC_VECTOR; r : STD_ULOGIC) return STD_ULOGIC_VECTOR is
  begin
    return apply(op_nand, l, r);
  end function "nand";

  function "nand" (l : STD_ULOGIC; r : STD_ULOGIC_VECTOR) return STD_ULOGIC_VECTOR is
  begin
    return apply(op_nand, l, r);
  end function "nand";

  function "or"   (l : STD_ULOGIC_VECTOR; r : STD_ULOGIC) return STD_ULOGIC_VECTOR is
  begin
    return apply(op_or, l, r);
  end function "or";

  function "or"   (l : STD_ULOGIC; r : STD_ULOGIC_VECTOR) return STD_ULOGIC_VECTOR is
  begin
    return apply(op_or, l, r);
  end function "or";

  function "nor"  (l : STD_ULOGIC_VECTOR; r : STD_ULOGIC) return STD_ULOGIC_VECTOR is
  begin
    return apply(op_nor, l, r);
  end function "nor";

  function "nor"  (l : STD_ULOGIC; r : STD_ULOGIC_VECTOR) return STD_ULOGIC_VECTOR is
  begin
    return apply(op_nor, l, r);
  end function "nor";

  function "xor"  (l : STD_ULOGIC_VECTOR; r : STD_ULOGIC) return STD_ULOGIC_VECTOR is
  begin
    return apply(op_xor, l, r);
  end function "xor";

  function "xor"  (l : STD_ULOGIC; r : STD_ULOGIC_VECTOR) return STD_ULOGIC_VECTOR is
  begin
    return apply(op_xor, l, r);
  end function "xor";

  function "xnor" (l : STD_ULOGIC_VECTOR; r : STD_ULOGIC) return STD_ULOGIC_VECTOR is
  begin
    return apply(op_xnor, l, r);
  end function "xnor";

  function "xnor" (l : STD_ULOGIC; r : STD_ULOGIC_VECTOR) return STD_ULOGIC_VECTOR is
  begin
    return apply(op_xnor, l, r);
  end function "xnor";

  function "and"  (l : STD_ULOGIC_VECTOR) return STD_ULOGIC is
  begin
    return reduce(op_and, l);
  end function "and";

  function "nand" (l : STD_ULOGIC_VECTOR) return STD_ULOGIC is
  begin
    return reduce(op_nand, l);
  end function "nand";

  function "or"   (l : STD_ULOGIC_VECTOR) return STD_ULOGIC is
  begin
    return reduce(op_or, l);
  end function "or";

  function "nor"  (l : STD_ULOGIC_VECTOR) return STD_ULOGIC is
  begin
    return reduce(op_nor, l);
  end function "nor";

  function "xor"  (l : STD_ULOGIC_VECTOR) return STD_ULOGIC is
  begin
    return reduce(op_xor, l);
  end function "xor";

  function "xnor" (l : STD_ULOGIC_VECTOR) return STD_ULOGIC is
  begin
    return reduce(op_xnor, l);
  end function "xnor";

  -------------------------------------------------------------------
  -- shift operators
  -------------------------------------------------------------------

  function "sll" (l : STD_ULOGIC_VECTOR; r : INTEGER) return STD_ULOGIC_VECTOR is
    alias lv : STD_ULOGIC_VECTOR(1 to l'length) is l;
    variable result : STD_ULOGIC_VECTOR(1 to l'length) := (others => '0');
  begin
    if r < 0 then
      if r > -l'length then
        result(1 - r to l'length) := lv(1 to l'length + r);
      end if;
    elsif r < l'length then
      result(1 to l'length - r) := lv(1 + r to l'length);
    end if;
    return result;
  end function "sll";

  function "srl" (l : STD_ULOGIC_VECTOR; r : INTEGER) return STD_ULOGIC_VECTOR is
  begin
    if r = INTEGER'low then
      return l sll INTEGER'high;
    end if;
    return l sll (-r);
  end function "srl";

  function "rol" (l : STD_ULOGIC_VECTOR; r : INTEGER) return STD_ULOGIC_VECTOR is
    alias lv : STD_ULOGIC_VECTOR(1 to l'length) is l;
    variable result : STD_ULOGIC_VECTOR(1 to l'length);
    variable n : NATURAL;
  begin
    if l'length = 0 then
      return result;
    end if;
    n := r mod l'length;
    result(1 to l'length - n) := lv(n + 1 to l'length);
    result(l'length - n + 1 to l'length) := lv(1 to n);
    return result;
  end function "rol";

  function "ror" (l : STD_ULOGIC_VECTOR; r : INTEGER) return STD_ULOGIC_VECTOR is
  begin
    if l'length = 0 then
      return l;
    end if;
    return l rol (l'length - (r mod l'length));
  end function "ror";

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

  function To_X01 (s : STD_ULOGIC_VECTOR) return STD_ULOGIC_VECTOR is
  begin
    return convert(x01_table, s);
  end function To_X01;

  function To_X01 (s : STD_ULOGIC) return X01 is
  begin
    return x01_table(s);
  end function To_X01;

  function To_X01 (b : BIT_VECTOR) return STD_ULOGIC_VECTOR is
  begin
    return from_bits(b);
  end function To_X01;

  function To_X01 (b : BIT) return X01 is
  begin
    return To_StdULogic(b);
  end function To_X01;

  function To_X01Z (s : STD_ULOGIC_VECTOR) return STD_ULOGIC_VECTOR is
  begin
    return convert(x01z_table, s);
  end function To_X01Z;

  function To_X01Z (s : STD_ULOGIC) return X01Z is
  begin
    return x01z_table(s);
  end function To_X01Z;

  function To_X01Z (b : BIT_VECTOR) return STD_ULOGIC_VECTOR is
  begin
    return from_bits(b);
  end function To_X01Z;

  function To_X01Z (b : BIT) return X01Z is
  begin
    return To_StdULogic(b);
  end function To_X01Z;

  function To_UX01 (s : STD_ULOGIC_VECTOR) return STD_ULOGIC_VECTOR is
  begin
    return convert(ux01_table, s);
  end function To_UX01;

  function To_UX01 (s : STD_ULOGIC) return UX01 is
  begin
    return ux01_table(s);
  end function To_UX01;

  function To_UX01 (b : BIT_VECTOR) return STD_ULOGIC_VECTOR is
  begin
    return from_bits(b);
  end function To_UX01;

  function To_UX01 (b : BIT) return UX01 is
  begin
    return To_StdULogic(b);
  end function To_UX01;

  -- Any element that is not 0, 1, L or H makes every element xmap.
  function TO_01 (s : STD_ULOGIC_VECTOR; xmap : STD_ULOGIC := '0') return STD_ULOGIC_VECTOR is
    variable result : STD_ULOGIC_VECTOR(s'length - 1 downto 0);
    alias sv        : STD_ULOGIC_VECTOR(s'length - 1 downto 0) is s;
  begin
    for i in result'range loop
      case sv(i) is
        when '0' | 'L' => result(i) := '0';
        when '1' | 'H' => result(i) := '1';
        when others    => return (result'range => xmap);
      end case;
    end loop;
    return result;
  end function TO_01;

  function TO_01 (s : STD_ULOGIC; xmap : STD_ULOGIC := '0') return STD_ULOGIC is
  begin
    case s is
      when '0' | 'L' => return '0';
      when '1' | 'H' => return '1';
      when others    => return xmap;
    end case;
  end function TO_01;

  -- Bits are already 0 or 1.
  function TO_01 (s : BIT_VECTOR; xmap : STD_ULOGIC := '0') return STD_ULOGIC_VECTOR is
  begin
    return from_bits(s);
  end function TO_01;

  function TO_01 (s : BIT; xmap : STD_ULOGIC := '0') return STD_ULOGIC is
  begin
    return To_StdULogic(s);
  end function TO_01;

  function "??" (l : STD_ULOGIC) return BOOLEAN is
  begin
    return l = '1' or l = 'H';
  end function "??";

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

  function Is_X (s : STD_ULOGIC) return BOOLEAN is
  begin
    case s is
      when 'U' | 'X' | 'Z' | 'W' | '-' => return TRUE;
      when others => return FALSE;
    end case;
  end function Is_X;

  -------------------------------------------------------------------
  -- string conversion
  -------------------------------------------------------------------

  constant digit_chars : STRING(1 to 16) := "0123456789ABCDEF";

  -- Groups of bits_per_digit elements, extended on the left to whole digits by
  -- 'Z' when the leftmost element is 'Z', else by '0'; a group of 'Z' gives 'Z',
  -- any other metavalue 'X'. One pass over value, left to right.
  function to_digits (value : STD_ULOGIC_VECTOR; bits_per_digit : POSITIVE) return STRING is
    constant ndigits : NATURAL := (value'length + bits_per_digit - 1) / bits_per_digit;
    variable result : STRING(1 to ndigits);
    -- Elements of the current group so far, the padding included.
    variable at : NATURAL := ndigits * bits_per_digit - value'length;
    variable i, d : NATURAL := 0;
    variable all_z, bad : BOOLEAN := FALSE;
  begin
    if at > 0 and value(value'left) = 'Z' then
      bad := TRUE;
      all_z := TRUE;
    else
      all_z := at = 0;
    end if;
    i := 1;
    for k in value'range loop
      case value(k) is
        when '0' | 'L' => d := d * 2; all_z := FALSE;
        when '1' | 'H' => d := d * 2 + 1; all_z := FALSE;
        when 'Z' => bad := TRUE;
        when others => bad := TRUE; all_z := FALSE;
      end case;
      at := at + 1;
      if at = bits_per_digit then
        if not bad then
          result(i) := digit_chars(d + 1);
        elsif all_z then
          result(i) := 'Z';
        else
          result(i) := 'X';
        end if;
        i := i + 1;
        at := 0;
        d := 0;
        all_z := TRUE;
        bad := FALSE;
      end if;
    end loop;
    return result;
  end function to_digits;

  function TO_OSTRING (value : STD_ULOGIC_VECTOR) return STRING is
  begin
    return to_digits(value, 3);
  end function TO_OSTRING;

  function TO_HSTRING (value : STD_ULOGIC_VECTOR) return STRING is
  begin
    return to_digits(value, 4);
  end function TO_HSTRING;

  -------------------------------------------------------------------
  -- text input and output
  -------------------------------------------------------------------

  function is_space (c : CHARACTER) return BOOLEAN is
  begin
    return c = ' ' or c = HT or c = CHARACTER'val(160);
  end function is_space;

  procedure skip_space (L : inout LINE) is
    variable c : CHARACTER;
    variable ok : BOOLEAN;
  begin
    while L /= null and L.all'length > 0 loop
      exit when not is_space(L.all(L.all'left));
      READ(L, c, ok);
    end loop;
  end procedure skip_space;

  -- The next character of L without taking it; NUL when L is empty.
  procedure peek (L : inout LINE; c : out CHARACTER) is
  begin
    if L = null or L.all'length = 0 then
      c := NUL;
    else
      c := L.all(L.all'left);
    end if;
  end procedure peek;

  procedure take (L : inout LINE) is
    variable c : CHARACTER;
    variable ok : BOOLEAN;
  begin
    READ(L, c, ok);
  end procedure take;

  procedure char_to_logic (c : in CHARACTER; v : out STD_ULOGIC; ok : out BOOLEAN) is
  begin
    ok := TRUE;
    case c is
      when 'U'       => v := 'U';
      when 'X'       => v := 'X';
      when '0'       => v := '0';
      when '1'       => v := '1';
      when 'Z'       => v := 'Z';
      when 'W'       => v := 'W';
      when 'L'       => v := 'L';
      when 'H'       => v := 'H';
      when '-'       => v := '-';
      when others    => v := 'U'; ok := FALSE;
    end case;
  end procedure char_to_logic;

  procedure READ (L : inout LINE; VALUE : out STD_ULOGIC; GOOD : out BOOLEAN) is
    variable v : STD_ULOGIC;
    variable c : CHARACTER;
    variable ok : BOOLEAN;
  begin
    skip_space(L);
    if L = null or L.all'length = 0 then
      GOOD := FALSE;
      return;
    end if;
    peek(L, c);
    char_to_logic(c, v, ok);
    if ok then
      take(L);
      VALUE := v;
    end if;
    GOOD := ok;
  end procedure READ;

  procedure READ (L : inout LINE; VALUE : out STD_ULOGIC) is
    variable ok : BOOLEAN;
  begin
    READ(L, VALUE, ok);
    assert ok
      report "STD_LOGIC_1164.READ(STD_ULOGIC): no STD_ULOGIC value found"
      severity ERROR;
  end procedure READ;

  -- Reads value'length logic characters; single underscores may separate them.
  procedure READ (L : inout LINE; VALUE : out STD_ULOGIC_VECTOR; GOOD : out BOOLEAN) is
    variable result : STD_ULOGIC_VECTOR(0 to VALUE'length - 1);
    variable v : STD_ULOGIC;
    variable ok : BOOLEAN;
    variable c : CHARACTER;
    variable i : NATURAL := 0;
    variable after_underscore : BOOLEAN := FALSE;
  begin
    skip_space(L);
    while i < result'length loop
      if L = null or L.all'length = 0 then
        GOOD := FALSE;
        return;
      end if;
      peek(L, c);
      if c = '_' then
        if i = 0 or after_underscore then
          GOOD := FALSE;
          return;
        end if;
        after_underscore := TRUE;
      else
        char_to_logic(c, v, ok);
        if not ok then
          GOOD := FALSE;
          return;
        end if;
        result(i) := v;
        i := i + 1;
        after_underscore := FALSE;
      end if;
      take(L);
    end loop;
    VALUE := result;
    GOOD := TRUE;
  end procedure READ;

  procedure READ (L : inout LINE; VALUE : out STD_ULOGIC_VECTOR) is
    variable ok : BOOLEAN;
  begin
    READ(L, VALUE, ok);
    assert ok
      report "STD_LOGIC_1164.READ(STD_ULOGIC_VECTOR): no STD_ULOGIC_VECTOR value of length "
             & INTEGER'image(VALUE'length) & " found"
      severity ERROR;
  end procedure READ;

  procedure WRITE (L         : inout LINE;
                   VALUE     : in    STD_ULOGIC;
                   JUSTIFIED : in    SIDE  := right;
                   FIELD     : in    WIDTH := 0) is
  begin
    WRITE(L, TO_STRING(VALUE), JUSTIFIED, FIELD);
  end procedure WRITE;

  procedure WRITE (L         : inout LINE;
                   VALUE     : in    STD_ULOGIC_VECTOR;
                   JUSTIFIED : in    SIDE  := right;
                   FIELD     : in    WIDTH := 0) is
  begin
    WRITE(L, TO_STRING(VALUE), JUSTIFIED, FIELD);
  end procedure WRITE;

  -- Reads octal (3) or hexadecimal (4) digits covering VALUE; the extra
  -- leading bits must be '0'. 'X' and 'Z' stand for a group of that value.
  procedure read_digits (L              : inout LINE;
                         VALUE          : out   STD_ULOGIC_VECTOR;
                         GOOD           : out   BOOLEAN;
                         bits_per_digit : in    POSITIVE) is
    constant ndigits : NATURAL := (VALUE'length + bits_per_digit - 1) / bits_per_digit;
    constant extra : NATURAL := ndigits * bits_per_digit - VALUE'length;
    variable buf : STD_ULOGIC_VECTOR(0 to ndigits * bits_per_digit - 1);
    variable c : CHARACTER;
    variable d : INTEGER;
    variable i : NATURAL := 0;
    variable after_underscore : BOOLEAN := FALSE;
  begin
    skip_space(L);
    while i < ndigits loop
      if L = null or L.all'length = 0 then
        GOOD := FALSE;
        return;
      end if;
      peek(L, c);
      d := -1;
      case c is
        when '0' to '9' => d := CHARACTER'pos(c) - CHARACTER'pos('0');
        when 'A' to 'F' => d := CHARACTER'pos(c) - CHARACTER'pos('A') + 10;
        when 'a' to 'f' => d := CHARACTER'pos(c) - CHARACTER'pos('a') + 10;
        when 'X'        => d := -2;
        when 'Z'        => d := -3;
        when '_' =>
          if i = 0 or after_underscore then
            GOOD := FALSE;
            return;
          end if;
          after_underscore := TRUE;
          d := -4;
        when others => null;
      end case;
      if d = -1 or d >= 2 ** bits_per_digit then
        GOOD := FALSE;
        return;
      end if;
      if d /= -4 then
        for j in bits_per_digit - 1 downto 0 loop
          if d = -2 then
            buf(i * bits_per_digit + j) := 'X';
          elsif d = -3 then
            buf(i * bits_per_digit + j) := 'Z';
          elsif d mod 2 = 1 then
            buf(i * bits_per_digit + j) := '1';
          else
            buf(i * bits_per_digit + j) := '0';
          end if;
          if d >= 0 then
            d := d / 2;
          end if;
        end loop;
        i := i + 1;
        after_underscore := FALSE;
      end if;
      take(L);
    end loop;
    for j in 0 to extra - 1 loop
      if buf(j) /= '0' then
        GOOD := FALSE;
        return;
      end if;
    end loop;
    VALUE := buf(extra to buf'high);
    GOOD := TRUE;
  end procedure read_digits;

  procedure OREAD (L : inout LINE; VALUE : out STD_ULOGIC_VECTOR; GOOD : out BOOLEAN) is
  begin
    read_digits(L, VALUE, GOOD, 3);
  end procedure OREAD;

  procedure OREAD (L : inout LINE; VALUE : out STD_ULOGIC_VECTOR) is
    variable ok : BOOLEAN;
  begin
    read_digits(L, VALUE, ok, 3);
    assert ok
      report "STD_LOGIC_1164.OREAD: no octal value for a STD_ULOGIC_VECTOR of length "
             & INTEGER'image(VALUE'length) & " found"
      severity ERROR;
  end procedure OREAD;

  procedure HREAD (L : inout LINE; VALUE : out STD_ULOGIC_VECTOR; GOOD : out BOOLEAN) is
  begin
    read_digits(L, VALUE, GOOD, 4);
  end procedure HREAD;

  procedure HREAD (L : inout LINE; VALUE : out STD_ULOGIC_VECTOR) is
    variable ok : BOOLEAN;
  begin
    read_digits(L, VALUE, ok, 4);
    assert ok
      report "STD_LOGIC_1164.HREAD: no hexadecimal value for a STD_ULOGIC_VECTOR of length "
             & INTEGER'image(VALUE'length) & " found"
      severity ERROR;
  end procedure HREAD;

  procedure OWRITE (L         : inout LINE;
                    VALUE     : in    STD_ULOGIC_VECTOR;
                    JUSTIFIED : in    SIDE  := right;
                    FIELD     : in    WIDTH := 0) is
  begin
    WRITE(L, TO_OSTRING(VALUE), JUSTIFIED, FIELD);
  end procedure OWRITE;

  procedure HWRITE (L         : inout LINE;
                    VALUE     : in    STD_ULOGIC_VECTOR;
                    JUSTIFIED : in    SIDE  := right;
                    FIELD     : in    WIDTH := 0) is
  begin
    WRITE(L, TO_HSTRING(VALUE), JUSTIFIED, FIELD);
  end procedure HWRITE;

end package body STD_LOGIC_1164;
